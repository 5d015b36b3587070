// Reading a volume into a builder: the walk of real files and the scan of a real NTFS image, each
// beside a tool that does the same work. The cache is warm.

#include <cmath>

#include "bench/measure.h"
#include "ruze-fs/mft/scan.h"
#include "ruze-fs/walk.h"
#include "ruze-platform/environment.h"
#include "ruze-platform/path.h"
#include "ruze-platform/process.h"
#include "tests/support/expect.h"
#include "tests/support/files.h"
#include "tests/support/scoped_variable.h"

namespace ruze::fs {
namespace {

using test::ok;

constexpr int RUNS = 5;

// What the program prints is dropped.
void run(const std::string& program, const std::vector<std::string>& arguments) {
  if (ok(ok(platform::Process::spawn(program, arguments)).wait()) != 0) {
    throw std::runtime_error(fmt::format("{} {} failed", program, arguments.front()));
  }
}

// Takes turns, so that a busy moment of the machine costs both alike.
void compare(std::string_view what, const std::function<size_t()>& ours, const std::string& peer,
             const std::vector<std::string>& arguments, double most) {
  size_t entries = 0;
  double our_ms = HUGE_VAL, peer_ms = HUGE_VAL;
  for (int round = 0; round < RUNS; ++round) {
    peer_ms = std::min(peer_ms, bench::time_ms([&] { run(peer, arguments); }));
    our_ms = std::min(our_ms, bench::time_ms([&] { entries = ours(); }));
  }
  bench::heading(fmt::format("{} of {} entries, best of {}", what, entries, RUNS));
  bench::report(peer, peer_ms, "ms");
  bench::report("into a builder", our_ms, "ms");
  bench::report_at_most("time, against " + peer, our_ms / peer_ms, most, "x");
}

void measure_walk(const std::string& tree) {
  run("python3", {test::source_path("bench/make_tree.py"), tree});
  const std::string root = platform::program_path(tree);
  const auto walk = [&] {
    core::VolumeBuilder builder(root, core::VolumeKind::Walk);
    ok(walk::walk_volume(root, builder, {}, StopFlag(), [](uint64_t /*found*/) {}));
    return builder.size();
  };
  compare("Walk", walk, "fdfind", {"-u", "--size", "+1b", ".", tree}, 1);
}

void measure_scan(const std::string& mounts) {
  const std::string image = mounts + "/D.ntfs";
  run("python3", {test::source_path("bench/make_image.py"), image, "200000"});
  const test::ScopedVariable drives("KRVDUVORO_MOUNTS", mounts);
  const auto scan = [] {
    core::VolumeBuilder builder("D:", core::VolumeKind::Ntfs);
    ok(mft::scan_volume('D', builder, [](uint64_t /*done*/, uint64_t /*count*/) {}));
    return builder.size();
  };
  compare("Scan", scan, "ntfsls", {"-R", "-l", image}, 0.2);
}

}  // namespace
}  // namespace ruze::fs

int main() {
  const std::string data = ruze::platform::environment_variable("DUVORO_BENCH_DATA").value();
  ruze::fs::measure_walk(data + "/tree");
  ruze::fs::measure_scan(data + "/ntfs");
}
