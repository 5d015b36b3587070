// The index with five million entries. Times are in units of one thread's memmem over all folded
// names, taken in the same run, so that the limits hold on any machine with eight processors. The
// load of index.bin, which a user meets once per start, is timed in fresh processes.
#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "bench/fresh_start.h"
#include "bench/linux/page_faults.h"
#include "bench/measure.h"
#include "bench/sample_drive.h"
#include "ruze-core/persist/persist.h"
#include "ruze-core/search/duvoro.h"
#include "ruze-core/support/spare_blocks.h"
#include "ruze-platform/file.h"

namespace ruze::bench {
namespace {

using namespace core;

constexpr size_t ENTRIES = 5'000'000;
constexpr int RUNS = 9;
constexpr std::string_view ABSENT = "qzxjk";
constexpr int STARTS = 5;

// What is loaded or read goes after the clock has stopped.
Timings load_once(const std::vector<std::string>& arguments) {
  Index loaded;
  return {{"load", time_ms([&] { loaded = persist::load_index(arguments.at(0)).value(); })}};
}

Timings read_once(const std::vector<std::string>& arguments) {
  std::string bytes;
  return {{"read", time_ms([&] { bytes = platform::read_file(arguments.at(0)).value(); })}};
}

const std::map<std::string, Start> FRESH_STARTS = {{"load", load_once}, {"read", read_once}};

double resident_bytes() {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word && word != "VmRSS:") {
  }
  double kibibytes = 0;
  status >> kibibytes;
  return kibibytes * 1024;
}

// Where the resident memory goes, beside the lists of the index itself. Without a limit when
// `limit` is 0.
void report_memory(std::string_view what, double limit) {
  const double resident = resident_bytes() / ENTRIES;
  limit > 0 ? report_at_most(what, resident, limit, "B each") : report(what, resident, "B each");
  report("  of which blocks kept for searches", double(spare_blocks::kept_bytes()) / ENTRIES,
         "B each");
  report("  of which free in the allocator's heaps", double(mallinfo2().fordblks) / ENTRIES,
         "B each");
}

// What one page touched afresh costs, one thread writing: with free memory at hand the system gives
// pages fast; when it must first take them from the file cache, as after a large build, it does
// not.
double microseconds_per_fresh_page() {
  constexpr size_t BYTES = size_t{64} << 20, PAGE = 4096;
  const auto block = std::make_unique_for_overwrite<char[]>(BYTES);
  volatile char* const bytes = block.get();  // so that the writes are not left out
  const double milliseconds = time_ms([&] {
    for (size_t at = 0; at < BYTES; at += PAGE) bytes[at] = 1;
  });
  return milliseconds * 1000 / (BYTES / PAGE);
}

double measure_unit(const Index& index) {
  const std::string_view last = index.folded_name(index.slot_count() - 1);
  const std::string_view names(index.folded_name(0).data(), last.data() + last.size());
  return median_ms(RUNS, [&] {
    if (memmem(names.data(), names.size(), ABSENT.data(), ABSENT.size())) std::abort();
  });
}

class CoreBench {
 public:
  void run() {
    heading(fmt::format("The index with {} entries", ENTRIES));
    VolumeBuilder builder = SampleDrive().scan(ENTRIES);
    const double commit = time_ms([&] { index_.commit_volume(std::move(builder)); });
    const std::string_view last = index_.folded_name(index_.slot_count() - 1);
    const size_t name_bytes = last.data() + last.size() - index_.folded_name(0).data();
    report("folded name, on average", double(name_bytes) / ENTRIES, "bytes");
    unit_ = measure_unit(index_);
    report("U: memmem for an absent word over the folded names", unit_, "ms");
    report("a page touched afresh", microseconds_per_fresh_page(), "µs");
    at_most("commit", commit, 100);
    at_most("first name order", time_ms([&] { index_.name_order(); }), 100);
    index_.totals();
    index_.path_order();
    report_memory("resident memory, caches filled", 175);
    searches();
    sorts();
    changes();
    search("size:>1mb", {.sort = SortKey::Path});
    // One thread's speed depends on the processor that it lands on and on what else runs there, and
    // every figure above is taken against the first.
    report("U again, after all of the above", measure_unit(index_), "ms");
    heading("Memory and index.bin");
    // Also what the allocator keeps of the lists that the searches, sorts and changes let go.
    report_memory("resident memory after all of the above", 0);
    save_and_load();
  }

 private:
  // A figure of work that runs again and again: its median over RUNS, and the pages that each
  // run touched for the first time, whose faults are part of its time.
  struct Repeated {
    double milliseconds;
    double first_touches;
  };

  template <class Work>
  static Repeated repeated(Work&& work) {
    const double touched_before = pages_touched_afresh();
    const double milliseconds = median_ms(RUNS, work);
    return {milliseconds, (pages_touched_afresh() - touched_before) / RUNS};
  }

  void at_most(std::string_view what, double milliseconds, double units) const {
    report_at_most(what, milliseconds / unit_, units, "U");
  }
  void at_most(std::string_view what, Repeated figure, double units) const {
    report_at_most(what, figure.milliseconds / unit_, units, "U",
                   fmt::format(", {:.0f} pages touched afresh a run", figure.first_touches));
  }

  EntryIds search(std::string_view text, const DuvoroOptions& options = {}) const {
    return duvoro::duvoro(index_, query::parse(text).value(), options, {}, StopFlag()).value();
  }

  // Without a limit when `units` is 0.
  void time_search(std::string_view text, double units, const DuvoroOptions& options = {},
                   std::string_view remark = "") const {
    size_t found = 0;
    const Repeated time = repeated([&] { found = search(text, options).size(); });
    const std::string what =
        fmt::format("\"{}\"{} ({:.1f} %)", text, remark, 100.0 * found / ENTRIES);
    units > 0 ? at_most(what, time, units) : report(what, time.milliseconds / unit_, "U");
  }

  void searches() const {
    heading("Searches (and how many entries they find)");
    for (const std::string_view text : {"e", "report", ABSENT.data(), "ext:pdf", "*.pdf", ""}) {
      time_search(text, 1);
    }
    for (const char* text :
         {"regex:^img_\\d+\\.jpg$", "regex:rep.*20[12]\\d", "regex:[a-z]+_\\d{3}\\."}) {
      time_search(text, 3);
    }
    for (const char* text : {"path:node_modules", "path:qzxjk"}) time_search(text, 5);
    for (const char* text : {"*e*a?.*", "ww:con", "size:>1mb dm:2020", "pro !ext:js;dll win|sys"}) {
      time_search(text, 0);
    }
    time_search("report", 0, {.scope = {0}, .hidden = false}, ", the drive as its scope");
    for (const char* prefix : {"s", "i", "rep", "qzx"}) {
      at_most(fmt::format("completions of \"{}\"", prefix),
              repeated([&] { duvoro::name_completions(index_, prefix, 8); }), 1);
    }
  }

  void sorts() const {
    heading("Sorting 1,000,000 results again");
    const EntryIds all = search("");
    EntryIds ids;
    for (size_t at = 0; at < all.size(); at += 5) ids.push_back(all[at]);
    const std::pair<SortKey, const char*> keys[] = {
        {SortKey::Name, "name"}, {SortKey::Path, "path"},         {SortKey::Ext, "type"},
        {SortKey::Size, "size"}, {SortKey::Modified, "modified"}, {SortKey::Created, "created"}};
    duvoro::sort_results(index_, ids, SortKey::Created, true);
    for (const auto& [key, name] : keys) {
      const auto sort = [&, key = key] {
        EntryIds copy = ids;
        duvoro::sort_results(index_, copy, key, false);
      };
      at_most(fmt::format("by {}", name), repeated(sort), 3);
    }
  }

  void changes() {
    heading("A new file and the first search after it");
    int files = 0;
    const auto add_file = [&] { index_.upsert_path(fmt::format("C:\\new\\file {}", ++files), {}); };
    const auto after_change = [&](std::string_view text, SortKey key) {
      return repeated([&] {
        add_file();
        search(text, {.sort = key});
      });
    };
    at_most("a word", after_change("report", SortKey::Name), 4);
    at_most("a word, sorted by path", after_change("report", SortKey::Path), 4);
    at_most("a size", after_change("size:>100mb", SortKey::Size), 4);
    const double flood = time_ms([&] {
      while (files < 50'000) add_file();
      search("report");
    });
    report("50,000 new files in one folder, then a word", flood / unit_, "U");
  }

  void save_and_load() const {
    const std::string path = std::filesystem::path(std::getenv("DUVORO_BENCH_DATA")) / "index.bin";
    at_most("save", time_ms([&] { persist::save_index(index_, path).value(); }), 100);
    std::vector<Timings> loads, reads;
    for (int start = 0; start < STARTS; ++start) {
      loads.push_back(start_fresh("load", {path}));
      reads.push_back(start_fresh("read", {path}));
    }
    const Spread load = spread(loads, "load");
    heading(fmt::format("Loading index.bin of {:.0f} MB, {} fresh starts",
                        double(std::filesystem::file_size(path)) / 1e6, STARTS));
    at_most("load, median", load.median, 100);
    at_most("load, worst", load.worst, 100);
    report("  of which reading the file, median", spread(reads, "read").median / unit_, "U");
    Index loaded;
    report("load in this process, for profiling",
           time_ms([&] { loaded = persist::load_index(path).value(); }) / unit_, "U");
    std::filesystem::remove(path);
  }

  Index index_;
  double unit_ = 0;
};

}  // namespace
}  // namespace ruze::bench

int main(int argc, char** argv) {
  ruze::bench::configure_as_the_program();
  if (ruze::bench::run_start(argc, argv, ruze::bench::FRESH_STARTS)) return 0;
  ruze::bench::CoreBench().run();
}
