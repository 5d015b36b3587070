// Reading a volume into the index: the walk of real files and the scan of a real NTFS image, each
// beside a tool that does the same work. A user meets them once per start, so they are timed in
// fresh processes, commit included; the time of a warm process stands beside them, for profiling.
// The cache is warm.

#include <cmath>

#include "bench/fresh_start.h"
#include "bench/measure.h"
#include "ruze-core/index/index.h"
#include "ruze-fs/mft/scan.h"
#include "ruze-fs/walk.h"
#include "ruze-platform/change_watch.h"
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
constexpr char DRIVE = 'D';

double ms(std::chrono::nanoseconds duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

// What the program prints is dropped.
void run(const std::string& program, const std::vector<std::string>& arguments) {
  if (ok(ok(platform::Process::spawn(program, arguments)).wait()) != 0) {
    throw std::runtime_error(fmt::format("{} {} failed", program, arguments.front()));
  }
}

// Into the index, as the program does after a scan or a walk.
bench::Timings commit(core::VolumeBuilder builder, bench::Timings timings) {
  timings["entries"] = static_cast<double>(builder.size());
  core::Index index;
  timings["commit"] = bench::time_ms([&] { index.commit_volume(std::move(builder)); });
  return timings;
}

bench::Timings walk_once(const std::vector<std::string>& arguments) {
  const std::string& root = arguments.at(0);
  core::VolumeBuilder builder(root, core::VolumeKind::Walk);
  const double walk = bench::time_ms(
      [&] { ok(walk::walk_volume(root, builder, {}, StopFlag(), [](uint64_t /*found*/) {})); });
  return commit(std::move(builder), {{"read", walk}});
}

// As the walk of a watched drive: each folder watched just before it is listed.
bench::Timings watched_walk_once(const std::vector<std::string>& arguments) {
  const std::string& root = arguments.at(0);
  const auto watch = ok(platform::open_change_watch(root));
  ok(watch->request(StopFlag()));
  core::VolumeBuilder builder(root, core::VolumeKind::Walk);
  const auto cover = [&](std::string_view /*path*/, const platform::Folder& folder) {
    watch->cover(folder);
  };
  const double walk = bench::time_ms([&] {
    ok(walk::walk_volume(root, builder, {}, StopFlag(), [](uint64_t /*found*/) {}, cover));
  });
  return commit(std::move(builder), {{"read", walk}});
}

bench::Timings scan_once(const std::vector<std::string>& /*arguments*/) {
  core::VolumeBuilder builder(fmt::format("{}:", DRIVE), core::VolumeKind::Ntfs);
  mft::StageTimes stages;
  const double scan = bench::time_ms([&] {
    ok(mft::scan_volume(
        DRIVE, builder, [](uint64_t /*done*/, uint64_t /*count*/) {}, platform::open_volume_device,
        &stages));
  });
  return commit(std::move(builder), {{"read", scan},
                                     {"reading", ms(stages.reading)},
                                     {"parsing", ms(stages.parsing)},
                                     {"writing", ms(stages.writing)}});
}

const std::map<std::string, bench::Start> STARTS = {
    {"walk", walk_once}, {"watched-walk", watched_walk_once}, {"scan", scan_once}};

struct Comparison {
  std::string what;     // "Walk", "Scan"
  std::string start;    // of STARTS
  std::string reading;  // what the first step is called
  std::vector<std::string> arguments;
  std::string peer;
  std::vector<std::string> peer_arguments;
  double most;                                              // against the peer
  std::vector<std::pair<std::string, std::string>> stages;  // timing, and what it is called
};

void report_spread(std::string_view what, bench::Spread spread) {
  bench::report(fmt::format("{}, median", what), spread.median, "ms");
  bench::report(fmt::format("{}, worst", what), spread.worst, "ms");
}

// Takes turns, so that a busy moment of the machine costs both alike.
void compare(const Comparison& how) {
  std::vector<double> peer_ms, totals;
  std::vector<bench::Timings> starts;
  for (int round = 0; round < RUNS; ++round) {
    peer_ms.push_back(bench::time_ms([&] { run(how.peer, how.peer_arguments); }));
    bench::Timings start = bench::start_fresh(how.start, how.arguments);
    start["total"] = start.at("read") + start.at("commit");
    starts.push_back(std::move(start));
  }
  // The same in this process, warm, which a profiler can follow: the best of as many.
  double warm = HUGE_VAL;
  for (int round = 0; round < RUNS; ++round) {
    warm = std::min(warm, STARTS.at(how.start)(how.arguments).at("read"));
  }

  const bench::Spread peer = bench::spread(peer_ms), ours = bench::spread(starts, "total");
  bench::heading(fmt::format("{} of {:.0f} entries, {} fresh starts", how.what,
                             starts.front().at("entries"), RUNS));
  report_spread(how.peer, peer);
  report_spread(fmt::format("{} and commit", how.reading), ours);
  bench::report(fmt::format("  of which the {}, median", how.reading),
                bench::spread(starts, "read").median, "ms");
  bench::report("  of which the commit, median", bench::spread(starts, "commit").median, "ms");
  for (const auto& [timing, name] : how.stages) {
    bench::report(fmt::format("    {}, median", name), bench::spread(starts, timing).median, "ms");
  }
  bench::report(fmt::format("{} alone, in one warm process (best)", how.reading), warm, "ms");
  bench::report_at_most("time against " + how.peer + ", medians", ours.median / peer.median,
                        how.most, "x");
  bench::report_at_most("time against " + how.peer + ", worst against median",
                        ours.worst / peer.median, how.most, "x");
}

void measure_walk(const std::string& tree) {
  run("python3", {test::source_path("bench/make_tree.py"), tree});
  compare({.what = "Walk",
           .start = "walk",
           .reading = "walk",
           .arguments = {platform::program_path(tree)},
           .peer = "fdfind",
           .peer_arguments = {"-u", "--size", "+1b", ".", tree},
           .most = 1});
}

// What the watches cost where the system watches folders one by one, as on a first start.
void measure_watched_walk(const std::string& tree) {
  const std::vector<std::string> arguments = {platform::program_path(tree)};
  std::vector<bench::Timings> alone, watched;
  for (int round = 0; round < RUNS; ++round) {
    alone.push_back(bench::start_fresh("walk", arguments));
    watched.push_back(bench::start_fresh("watched-walk", arguments));
  }
  const double alone_ms = bench::spread(alone, "read").median;
  const double watched_ms = bench::spread(watched, "read").median;
  bench::heading(
      fmt::format("The same walk, watching each folder as it is reached, {} fresh starts", RUNS));
  bench::report("walk alone, median", alone_ms, "ms");
  bench::report("walk watching each folder, median", watched_ms, "ms");
  bench::report("walk watching each folder, worst", bench::spread(watched, "read").worst, "ms");
  bench::report("  against the walk alone, medians", watched_ms / alone_ms, "x");
}

void measure_scan(const std::string& mounts) {
  const std::string image = fmt::format("{}/{}.ntfs", mounts, DRIVE);
  run("python3", {test::source_path("bench/make_image.py"), image, "200000"});
  const test::ScopedVariable drives("KRVDUVORO_MOUNTS", mounts);
  compare({.what = "Scan",
           .start = "scan",
           .reading = "scan",
           .peer = "ntfsls",
           .peer_arguments = {"-R", "-l", image},
           .most = 0.1,
           // Side by side, each stage's own work.
           .stages = {{"reading", "reading the table"},
                      {"parsing", "parsing its records, on the work pool"},
                      {"writing", "writing the entries"}}});
}

}  // namespace
}  // namespace ruze::fs

int main(int argc, char** argv) {
  ruze::bench::configure_as_the_program();
  if (ruze::bench::run_start(argc, argv, ruze::fs::STARTS)) return 0;
  const std::string data = ruze::platform::environment_variable("DUVORO_BENCH_DATA").value();
  ruze::fs::measure_walk(data + "/tree");
  ruze::fs::measure_watched_walk(data + "/tree");
  ruze::fs::measure_scan(data + "/ntfs");
}
