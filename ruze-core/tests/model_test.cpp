/*
 * Puts a real Index and the naive model through the same random changes and checks that they agree
 * on entries, totals, name order, searches and completions. A Trial holds both sides; a change
 * must reach both before compare, which takes a fresh snapshot of the model and asks both the same
 * questions. The choices come from one seeded generator, so one draw more or less changes what
 * follows it. The first test runs many rounds on small indexes, the second a single comparison on
 * one larger than a chunk.
 */
#include "ruze-core/tests/model.h"

#include <gmock/gmock.h>

#include <random>

#include "ruze-base/ascii.h"
#include "ruze-base/strings.h"
#include "ruze-core/persist/persist.h"
#include "ruze-core/pool.h"
#include "ruze-core/tests/fixtures.h"
#include "tests/support/expect.h"
#include "tests/support/files.h"

namespace ruze::core {
namespace {

using namespace fixtures;

// Few enough pieces that names often repeat, differ in case only, or share a long start.
const Texts PIECES = {
    "a", "A",  "b", "Ab", "ž",   "Ž",    "İ",    "0",   "1",    "01",
    "9", "10", "-", "_",  "a b", ".txt", ".TXT", ".7z", ".a10", "a-start-of-sixteen-bytes"};
// The model joins paths straight to the root, so each must end with a backslash.
const Texts ROOTS = {"D:\\", "C:\\", "\\\\nas\\Share\\"};
const Texts FILTERS = {"ext:txt",        "ext:7z;a10",    "size:>50",   "size:10..200",
                       "size:empty",     "dm:>2023",      "dm:<2024-6", "dc:2024",
                       "file:",          "folder:",       "content:x",  "regex:^a.*[0-9]$",
                       "case:regex:ž|A", "path:regex:b.a"};
const Texts TOGGLES = {"", "", "", "case:", "nocase:", "path:", "nopath:", "ww:", "noww:", "file:"};
constexpr int64_t TIMES[] = {0, -7, 133'200'000'000'000'000, 133'500'000'000'000'000,
                             133'700'000'000'000'000};

// Does the same random things to an index and to the model, and compares their answers.
class Trial {
 public:
  Trial(unsigned seed, uint64_t key_count) : random_(seed), key_count_(key_count) {}

  void commit(const std::string& root, uint64_t count) {
    std::vector<model::Record> scan;
    for (uint64_t key = ROOT_KEY + 1; key < count; ++key) {
      // This parent has a lower key than its child, so it makes no loops: ROOT_KEY + 8 gets one
      // from ROOT_KEY to ROOT_KEY + 2. From key 21 on, one record in 50 takes any key instead,
      // which may be its own, one below it or one without a record.
      const uint64_t parent_key = ROOT_KEY + below(1 + (key - ROOT_KEY) / 4);
      scan.push_back(
          {key, key > 20 && one_in(50) ? any_key() : parent_key, any_name(), any_meta(key)});
      if (one_in(50)) scan.push_back(any_record());
    }
    if (one_in(2)) std::ranges::shuffle(scan, random_);
    VolumeBuilder builder(root, VolumeKind::Ntfs);
    for (const model::Record& one : scan) builder.push(one.key, one.parent_key, one.name, one.meta);
    index_.commit_volume(std::move(builder));
    volumes_.insert_or_assign(root, model::Volume(root, scan));
  }

  void change_a_volume() {
    const std::string& root = pick(ROOTS);
    // A root without a volume must get one here, since the steps after this need it to exist.
    if (!volumes_.contains(root) || one_in(2)) return commit(root, below(key_count_));
    if (one_in(2)) return save_and_load();
    index_.remove_volume(*index_.find_volume(root));
    volumes_.erase(root);
  }

  void change_an_entry() {
    if (volumes_.empty()) return;
    auto& [root, volume] = *std::next(volumes_.begin(), below(volumes_.size()));
    const VolumeId id = *index_.find_volume(root);
    if (one_in(3)) return change_by_path(root, volume);
    const model::Record change = any_record();
    if (one_in(6)) {
      index_.remove(id, change.key);
      volume.remove(change.key);
    } else {
      index_.upsert(id, change.key, change.parent_key, change.name, change.meta);
      volume.upsert(change);
    }
  }

  void compare() {
    const model::Snapshot expected(volumes_, index_);
    // compare_entries walks the model's rows alone, so an entry that only the index holds shows up
    // in these counts.
    ASSERT_EQ(index_.live_entries(), expected.rows.size());
    for (const auto& [root, volume] : volumes_) {
      ASSERT_EQ(index_.volume(*index_.find_volume(root))->entry_count, volume.records.size());
      ASSERT_EQ(index_.volume(*index_.find_volume(root))->keys.size(), volume.records.size());
    }
    compare_entries(expected);
    compare_name_order(expected);
    for (const SortKey key : ALL_SORT_KEYS) compare_a_search(expected, key);
    const std::string& prefix = pick(PIECES);
    EXPECT_EQ(duvoro::name_completions(index_, prefix, 8), expected.completions(prefix, 8));
  }

  const Index& index() const { return index_; }

  size_t searches_with_results = 0;

 private:
  uint64_t below(uint64_t limit) { return random_() % limit; }
  bool one_in(uint64_t odds) { return below(odds) == 0; }
  template <class List>
  auto pick(const List& list) -> decltype(list[0]) {
    return list[below(std::size(list))];
  }

  // ROOT_KEY itself can come out, so changes and removals aim at the root as well.
  uint64_t any_key() { return ROOT_KEY + below(key_count_); }
  std::string any_name() {
    std::string name = pick(PIECES);
    for (int more = 0; more < 3 && one_in(2); ++more) name += pick(PIECES);
    return name;
  }
  // Low keys, which the scans use as parents, are mostly folders.
  EntryMeta any_meta(uint64_t key) {
    // Sizes from 0 to 99 fall on both sides of the limits in FILTERS, and attributes from 0 to 7
    // cover the bits that the model's hidden check reads.
    return {below(100), pick(TIMES), pick(TIMES), one_in(8) ? uint32_t(below(8)) : 0,
            key < key_count_ / 4 ? !one_in(30) : one_in(10)};
  }
  model::Record any_record() {
    const uint64_t key = any_key();
    // One parent in three may be any key, so an entry can be put below a file, below itself or
    // below a key that has no record.
    return {key, one_in(3) ? any_key() : ROOT_KEY + below(key_count_ / 4), any_name(),
            any_meta(key)};
  }

  void change_by_path(const std::string& root, model::Volume& volume) {
    Texts components;
    std::vector<uint64_t> found{ROOT_KEY};
    do {
      components.push_back(pick(PIECES));
      // Once a name is not found, `found` stays empty for the rest of the path, so in the end it
      // tells whether the whole path exists.
      if (!found.empty()) found = volume.children_named(found.front(), components.back());
      if (found.size() > 1) return;  // the model does not know which of them is the newest
    } while (one_in(2));
    // The index must find the volume by a root in lower case, and split the path at either slash.
    const std::string path = ascii::to_lower(root) + join(components, one_in(2) ? "\\" : "/");
    if (one_in(4)) {
      // The index is asked even if the model has no such path, and must then leave its entries as
      // they are.
      index_.remove_path(path);
      if (!found.empty()) volume.remove(found.front());
    } else {
      const EntryMeta meta = any_meta(any_key());
      index_.upsert_path(path, meta);
      volume.upsert_path(components, meta);
    }
  }

  void save_and_load() {
    const test::TempDir dir;
    test::ok(persist::save_index(index_, dir / "index.bin"));
    index_ = test::ok(persist::load_index(dir / "index.bin"));
    for (auto& [root, volume] : volumes_) {
      // The model drops what its records wait for, as the loaded index is expected to start
      // without it.
      for (auto& [key, record] : volume.records) record.waits_for.reset();
    }
  }

  void compare_entries(const model::Snapshot& expected) const {
    const auto totals = index_.totals();
    for (const auto& [id, row] : expected.rows) {
      ASSERT_EQ(index_.entry_path(id), row.path);
      ASSERT_EQ(index_.entry(id).meta(), row.meta) << row.path;
      ASSERT_EQ(totals->size_of(id), row.total_size) << row.path;
      ASSERT_EQ(totals->file_count_of(id), row.file_count) << row.path;
    }
  }

  void compare_name_order(const model::Snapshot& expected) const {
    const auto patched = index_.name_order();
    // A new cache has no earlier order to start from, so it checks the one that the index kept
    // through the changes. The model has no ranks, so only this comparison covers them.
    const auto rebuilt = NameOrderCache().current(index_);
    EXPECT_EQ(patched->order, expected.search({}, {}, {}));
    EXPECT_EQ(patched->order, rebuilt->order);
    EXPECT_EQ(patched->ranks, rebuilt->ranks);
  }

  // One of the entries near the top, which have much below them.
  const model::Row& any_top_row(const model::Snapshot& expected) {
    // Going from a random row to one of its ancestors favours folders with much below them. There
    // must be at least one row.
    const model::Row& row = std::next(expected.rows.begin(), below(expected.rows.size()))->second;
    return row.ancestors.empty() ? row : expected.rows.at(pick(row.ancestors));
  }

  std::string any_term(const model::Snapshot& expected) {
    if (one_in(3)) return pick(FILTERS);
    if (one_in(8)) {
      const model::Row& folder = any_top_row(expected);
      const auto is_twin = [&](auto& other) {
        return other.second.folded_path == folder.folded_path;
      };
      // A path through two names that differ in case alone may lead elsewhere.
      if (index_.lookup_path(folder.path) == folder.id &&
          std::ranges::count_if(expected.rows, is_twin) == 1) {
        return fmt::format("{}:\"{}\"", one_in(2) ? "parent" : "infolder", folder.path);
      }
    }
    std::string term = pick(TOGGLES) + '"';
    do {
      term += one_in(3) ? pick(Texts{"*", "*", "?", "\\"}) : pick(PIECES);
    } while (one_in(2));
    return term + '"';
  }

  std::string any_query(const model::Snapshot& expected, int depth) {
    // At depth 3 only a term is possible, so a query has at most eight of them.
    if (depth == 3 || one_in(2)) return any_term(expected);
    if (one_in(3)) return "!<" + any_query(expected, depth + 1) + " >";
    const std::string left = any_query(expected, depth + 1);
    return "<" + left + (one_in(3) ? " " : " | ") + any_query(expected, depth + 1) + " >";
  }

  void compare_a_search(const model::Snapshot& expected, SortKey sort) {
    if (expected.rows.empty()) return;
    DuvoroOptions options{{},         {},         one_in(4), one_in(4), one_in(4), false,
                          !one_in(8), !one_in(8), one_in(2), one_in(2), sort};
    while (one_in(4)) options.scope.push_back(any_top_row(expected).id);
    while (one_in(6)) options.exclude.push_back(any_top_row(expected).id);
    const std::string text = any_query(expected, 0);
    // Answers by the id alone, so that both sides get the same answer without any file being read.
    const auto content = [](std::string_view /*term*/, EntryId id) { return id % 3 == 0; };

    const EntryIds found = search(index_, text, options, content);
    EXPECT_EQ(found, expected.search(*query::parse(text), options, content))
        << text << ", sorted by key " << static_cast<int>(sort);
    // Only two results or more can show a wrong order.
    searches_with_results += found.size() > 1 ? 1 : 0;

    // As when another column is clicked: the kept results are sorted again.
    EntryIds again = found;
    options.sort = pick(ALL_SORT_KEYS);
    options.descending = one_in(2);
    // `again` starts in the order of the first sort and must end up as a new search by the second
    // key would give it, ties included.
    duvoro::sort_results(index_, again, options.sort, options.descending);
    EXPECT_EQ(again, expected.search(*query::parse(text), options, content))
        << text << ", sorted again by key " << static_cast<int>(options.sort);
  }

  std::mt19937_64 random_;
  uint64_t key_count_;
  Index index_;
  model::Volumes volumes_;
};

TEST(Model, SmallIndexesGiveItsAnswersAfterAnyChanges) {
  constexpr int ROUNDS = 25;
  for (unsigned seed = 1; seed <= 4; ++seed) {
    Trial trial(seed, 40 * seed);
    for (int round = 0; round < ROUNDS; ++round) {
      SCOPED_TRACE(fmt::format("seed {}, round {}", seed, round));
      if (round % 2 == 0) trial.change_a_volume();
      // Makes 0, 1, 4, 9 changes and so on, wrapping at 40: round 7 makes 49 % 40 = 9. Odd rounds
      // leave the volumes alone, so they compare after changes to entries only.
      for (int change = 0; change < round * round % 40; ++change) trial.change_an_entry();
      trial.compare();
      if (HasFailure()) return;
    }
    // A round makes one counted search for each sort key. More than a quarter of them must give at
    // least two results, or the queries would compare too little.
    EXPECT_GT(trial.searches_with_results, ROUNDS * std::size(ALL_SORT_KEYS) / 4);
  }
}

TEST(Model, SoDoesOneThatTheWorkersShare) {
  // Keys for one and a half chunks. The assertion below stops the test if the index holds no more
  // than one chunk of entries, as it would then add little to the test above.
  constexpr uint64_t KEYS = pool::CHUNK_SIZE * 3 / 2;
  Trial trial(1, KEYS);
  trial.commit("C:\\", KEYS);
  ASSERT_GT(trial.index().name_order()->order.size(), pool::CHUNK_SIZE);
  for (int change = 0; change < 30; ++change) trial.change_an_entry();
  trial.compare();
}

}  // namespace
}  // namespace ruze::core
