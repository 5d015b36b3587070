#include <gmock/gmock.h>

#include <set>

#include "ruze-core/index/path_writer.h"
#include "ruze-core/tests/fixtures.h"
#include "tests/support/log_capture.h"

namespace ruze::core {
namespace {

using namespace fixtures;
using testing::ElementsAre;
using testing::IsEmpty;

struct Record {
  uint64_t key;
  uint64_t parent_key;
  std::string_view name;
  EntryMeta meta;
};

VolumeId commit(Index& index, std::string_view root, std::initializer_list<Record> records) {
  VolumeBuilder builder(root, VolumeKind::Ntfs);
  for (const Record& one : records) builder.push(one.key, one.parent_key, one.name, one.meta);
  return index.commit_volume(std::move(builder));
}

std::string path_of(const Index& index, uint64_t key) {
  return index.entry_path(index.lookup_key(0, key).value_or(NO_ENTRY));
}

std::string logged(std::string_view level, std::string_view message) {
  return fmt::format("{} [ruze_core::index] {}", level, message);
}

TEST(Commit, PlacesRecordsInAnyOrderAndDropsThoseWithoutAWayToTheRoot) {
  const test::LogCapture log;
  Index index;
  commit(index, "c:",
         {{11, 10, "b"},
          {10, ROOT_KEY, "superseded"},
          {12, ROOT_KEY, "c", {.attributes = 0x27}},
          {10, ROOT_KEY, "a", FOLDER},
          {ROOT_KEY, ROOT_KEY, ".", {.modified = 77}},
          {21, 20, "below the orphan"},
          {20, 99, "orphan"},
          {30, 31, "hen"},
          {31, 30, "egg"}});

  const Volume& volume = *index.volume(0);
  EXPECT_THAT(names_of(index, index.children(volume.root_entry)), ElementsAre("a", "c"));
  EXPECT_EQ(path_of(index, 11), "C:\\a\\b");
  EXPECT_EQ(path_of(index, ROOT_KEY), "C:\\");
  EXPECT_EQ(index.entry(volume.root_entry).meta(), (EntryMeta{.modified = 77, .is_dir = true}));
  EXPECT_EQ(index.entry(at(index, "C:\\c")).flags, Entry::HIDDEN | Entry::SYSTEM);
  EXPECT_EQ(volume.keys.size(), 4u);
  EXPECT_EQ(volume.next_key, 13u);
  EXPECT_THAT(
      log.lines(),
      ElementsAre(
          logged("WARN", "volume C:\\: 4 entries committed, 4 orphans dropped, 1 duplicate keys")));
}

TEST(Commit, AgainKeepsTheIdAndTheStateAndReusesTheSlots) {
  Index index;
  add_volume(index, "C:");
  const VolumeId id = commit(index, "D:\\Data", {{50, ROOT_KEY, "old"}});
  index.set_volume_state(id, "position");
  index.upsert(id, 60, 7, "waits for 7", {});

  const test::LogCapture log;
  EXPECT_EQ(commit(index, " d:/DATA ", {{UINT64_MAX, ROOT_KEY, "new"}}), id);
  EXPECT_THAT(log.lines(), ElementsAre(logged("INFO", "volume d:\\DATA\\: 2 entries committed")));
  EXPECT_EQ(index.volume(id)->state, "position");
  EXPECT_EQ(index.volume(id)->next_key, UINT64_MAX);
  EXPECT_EQ(index.volume(id)->waiting.size(), 0u);
  EXPECT_EQ(index.slot_count(), 4u);
  EXPECT_THAT(find(index, ""), ElementsAre("C:", "d:\\DATA", "new"));
}

TEST(Volumes, KeepTheirIdsAndANewOneTakesTheLowestFree) {
  Index index;
  for (const char* root : {"C:", "D:", "E:", "F:"}) add_volume(index, root);
  index.upsert_path("F:\\kept.txt", {});
  index.remove_volume(2);
  index.remove_volume(1);
  const auto listed = [&] {
    Texts volumes;
    for (const VolumeInfo& volume : index.volumes()) {
      volumes.push_back(fmt::format("{} {}", volume.id, volume.root));
    }
    return volumes;
  };
  EXPECT_THAT(listed(), ElementsAre("0 C:\\", "3 F:\\"));
  EXPECT_EQ(index.find_volume("d:"), std::nullopt);
  EXPECT_EQ(index.find_volume("f:/"), 3);
  EXPECT_EQ(index.entry(at(index, "F:\\kept.txt")).volume, 3);

  EXPECT_EQ(add_volume(index, "G:"), 1);
  EXPECT_EQ(add_volume(index, "H:"), 2);
  EXPECT_EQ(add_volume(index, "I:"), 4);
  EXPECT_THAT(listed(), ElementsAre("0 C:\\", "1 G:\\", "2 H:\\", "3 F:\\", "4 I:\\"));
  EXPECT_EQ(index.entry_path(at(index, "f:\\KEPT.txt")), "F:\\kept.txt");
}

TEST(Generation, GrowsByOneWithEveryChangeAndWithNothingElse) {
  Index index;
  uint64_t seen = 0;
  const auto growth = [&] { return index.generation() - std::exchange(seen, index.generation()); };
  commit(index, "C:", {{10, ROOT_KEY, "a"}, {11, 10, "b"}});
  EXPECT_EQ(growth(), 1u);

  const test::LogCapture log;
  EXPECT_EQ(index.upsert(9, 20, ROOT_KEY, "on no volume", {}), NO_ENTRY);
  EXPECT_FALSE(index.upsert_path("C:\\a\\..\\x", {}));
  EXPECT_FALSE(index.upsert_path("Q:\\x", {}));
  index.remove(0, 99);
  index.remove(0, ROOT_KEY);
  for (const char* path : {"c:/", "C:\\a\\.", "C:\\nothing"}) index.remove_path(path);
  index.remove_volume(9);
  index.set_volume_state(9, "");
  EXPECT_EQ(growth(), 0u);
  EXPECT_EQ(index.upsert(0, 20, ROOT_KEY, "", {}), NO_ENTRY);
  EXPECT_EQ(growth(), 1u);
  EXPECT_THAT(log.lines(),
              ElementsAre(logged("WARN", "remove of a volume root ignored (use remove_volume)"),
                          logged("WARN", "remove_path of a volume root ignored: c:/"),
                          logged("WARN", "upsert of key 20 with an empty name ignored")));

  index.upsert_path("C:\\x\\y\\z", {});
  EXPECT_EQ(growth(), 1u);
  index.remove(0, 10);
  EXPECT_EQ(growth(), 1u);
  index.remove_path("C:\\x");
  EXPECT_EQ(growth(), 1u);
  index.set_volume_state(0, "state");
  EXPECT_EQ(growth(), 1u);
  index.remove_volume(0);
  EXPECT_EQ(growth(), 1u);
}

TEST(Upsert, AnEntryWaitsUnderTheRootForTheParentItWasLastGiven) {
  Index index;
  add_volume(index, "C:");
  index.upsert(0, 20, 30, "stays", {});
  index.upsert(0, 21, 30, "changes its mind", {});
  index.upsert(0, 21, 31, "changes its mind", {});
  EXPECT_EQ(path_of(index, 20), "C:\\stays");

  index.upsert(0, 30, ROOT_KEY, "first", FOLDER);
  EXPECT_EQ(path_of(index, 20), "C:\\first\\stays");
  EXPECT_EQ(path_of(index, 21), "C:\\changes its mind");
  index.upsert(0, 31, 30, "second", FOLDER);
  EXPECT_EQ(path_of(index, 21), "C:\\first\\second\\changes its mind");
}

TEST(Upsert, TheWaitingSurviveTheSweepOfThoseThatAreGone) {
  Index index;
  add_volume(index, "C:");
  for (uint64_t key = 100; key < 1200; ++key) index.upsert(0, key, 30, "file", {});
  for (uint64_t key = 102; key < 1200; ++key) index.remove(0, key);
  const EntryId folder = index.upsert(0, 30, ROOT_KEY, "folder", FOLDER);
  EXPECT_THAT(names_of(index, index.children(folder)), ElementsAre("file", "file"));
}

TEST(Upsert, AFolderMovedBelowItselfGoesUnderTheRoot) {
  Index index;
  commit(index, "C:", {{10, ROOT_KEY, "top"}, {11, 10, "a"}, {12, 11, "b"}});
  const test::LogCapture log;
  index.upsert(0, 11, 12, "a", FOLDER);
  EXPECT_EQ(path_of(index, 12), "C:\\a\\b");
  EXPECT_THAT(log.lines(),
              ElementsAre(logged("WARN", "refusing move of entry 11 under its own descendant")));
}

TEST(UpsertPath, MakesMissingFoldersAndRespellsOnlyTheLastName) {
  Index index;
  add_volume(index, "C:");
  EXPECT_TRUE(index.upsert_path("C:\\One\\Two\\File", {.size = 1}));
  EXPECT_TRUE(index.upsert_path("c:/ONE/two/FILE", {.size = 2}));
  EXPECT_EQ(path_of(index, 8), "C:\\One\\Two\\FILE");
  EXPECT_EQ(index.entry(at(index, "C:\\One\\Two\\File")).size, 2u);
  EXPECT_EQ(index.entry(at(index, "C:\\One")).meta(), FOLDER);

  EXPECT_TRUE(index.upsert_path("C:", {.modified = 5}));
  EXPECT_EQ(index.entry(at(index, "C:")).meta(), (EntryMeta{.modified = 5, .is_dir = true}));
}

TEST(UpsertPath, ALargeFolderFindsItsChildrenThroughEveryKindOfChange) {
  Index index;
  commit(index, "C:", {{10, ROOT_KEY, "big"}, {11, 10, "Twin"}, {12, 10, "twin"}, {13, 10, "a"}});
  const auto fill = [&] {
    for (int file = 0; file < 300; ++file) index.upsert_path(fmt::format("C:\\big\\{}", file), {});
  };
  const auto found = [&](std::string_view name) {
    return index.entry_path(index.lookup_path("C:\\big\\" + std::string(name)).value_or(NO_ENTRY));
  };
  fill();
  fill();
  EXPECT_EQ(index.live_entries(), 305u);
  EXPECT_EQ(found("TWIN"), "C:\\big\\twin");
  index.remove_path("C:\\big\\twin");
  EXPECT_EQ(found("TWIN"), "C:\\big\\Twin");

  index.upsert(0, 13, 10, "renamed", {});
  EXPECT_EQ(found("a") + found("renamed"), "C:\\big\\renamed");
  index.upsert(0, 13, ROOT_KEY, "renamed", {});
  EXPECT_EQ(found("renamed"), "");
  index.upsert(0, 13, 10, "back", {});
  EXPECT_EQ(found("back"), "C:\\big\\back");

  // The slots come back, those of the large folder too, without what they held.
  index.remove_path("C:\\big");
  fill();
  commit(index, "C:", {});
  fill();
  EXPECT_EQ(index.live_entries(), 302u);
  for (const EntryId id : search(index, "")) EXPECT_EQ(index.lookup_path(index.entry_path(id)), id);
}

// Every path below the root, sorted, each with the size of its entry.
Texts sized_paths(const Index& index) {
  Texts paths;
  for (const EntryId id : search(index, "")) {
    if (index.entry(id).parent == NO_ENTRY) continue;
    paths.push_back(fmt::format("{} {}", index.entry_path(id), index.entry(id).size));
  }
  std::ranges::sort(paths);
  return paths;
}

TEST(Paths, WrittenOneAfterAnotherAreThoseWrittenAlone) {
  Index index = drive_with(
      {"a\\", "a\\b\\", "a\\b\\c.txt", "a\\b\\g\\h.txt", "a\\d\\e.txt", "f.txt", "ab\\b\\c.txt"});
  add_volume(index, "\\\\server\\share");
  index.upsert_path("\\\\server\\share\\a\\b\\c.txt", {});
  EntryIds ids;
  for (EntryId id = 0; id < index.slot_count(); ++id) ids.push_back(id);
  EntryIds scattered;
  for (size_t step = 0; step < 5 * ids.size(); step += 5)
    scattered.push_back(ids[step % ids.size()]);

  for (EntryIds order : {ids, EntryIds(ids.rbegin(), ids.rend()), scattered}) {
    PathWriter paths(index, PathWriter::Form::Stored);
    order.push_back(NO_ENTRY);  // asked for ahead, but not written
    paths.prefetch(order);
    order.pop_back();
    for (const EntryId id : order) EXPECT_EQ(paths.write_entry_path(id), index.entry_path(id));
  }
}

TEST(Paths, OfNamesThatDifferInCaseAloneTakeTheExactSpellingFirstAndElseRespell) {
  for (const int others : {0, 200}) {  // a folder with a table of its children, too
    Index index;
    commit(index, "C:",
           {{10, ROOT_KEY, "Pod", FOLDER},
            {11, 10, "a"},
            {12, ROOT_KEY, "pod", FOLDER},
            {13, 12, "a"},
            {14, 12, "b"}});
    for (int other = 0; other < others; ++other)
      index.upsert_path(fmt::format("C:\\{}", other), {});
    for (const char* path : {"C:\\Pod", "C:\\pod", "C:\\Pod\\a", "C:\\pod\\a"}) {
      EXPECT_EQ(index.entry_path(at(index, path)), path);
    }
    EXPECT_TRUE(index.upsert_path("C:\\Pod", FOLDER));
    EXPECT_TRUE(index.upsert_path("C:\\Pod\\a", {.size = 1}));
    index.remove_path("C:\\pod\\b");
    EXPECT_THAT(sized_paths(index),
                testing::IsSupersetOf({"C:\\Pod 0", "C:\\Pod\\a 1", "C:\\pod 0", "C:\\pod\\a 0"}));
    EXPECT_EQ(index.live_entries(), 5u + others);

    index.remove_path("C:\\pod");
    EXPECT_TRUE(index.upsert_path("C:\\POD\\A", {.size = 2}));
    EXPECT_EQ(index.entry_path(at(index, "c:\\pod\\a")), "C:\\Pod\\A");
    EXPECT_EQ(index.entry(at(index, "C:\\Pod\\A")).size, 2u);
    EXPECT_EQ(index.live_entries(), 3u + others);
  }
}

// The disk as a change asks it, where the index holds a name in other letter case alone.
Index::ListsName disk_listing(const std::set<std::string>& listed, Index::Listing otherwise) {
  return [&listed, otherwise](std::string_view path) {
    if (otherwise != Index::Listing::Absent) return otherwise;
    return listed.contains(std::string(path)) ? Index::Listing::Listed : Index::Listing::Absent;
  };
}

TEST(Paths, ThatTheIndexHoldsInOtherCaseAloneAreChangedAsTheDiskListsThem) {
  using enum Index::Listing;
  const std::string before = "C:\\Pod 0", inside = "C:\\Pod\\a 0";
  const struct {
    std::set<std::string> listed;
    Index::Listing otherwise;
    std::string_view upserted, removed;
    Texts after;
  } cases[] = {
      // Where letter case matters: a new twin, a change inside one, one that left already.
      {{"C:\\Pod", "C:\\pod"}, Absent, "C:\\pod", "", {before, inside, "C:\\pod 5"}},
      {{"C:\\Pod", "C:\\pod"},
       Absent,
       "C:\\pod\\a",
       "",
       {before, inside, "C:\\pod 0", "C:\\pod\\a 5"}},
      {{"C:\\Pod"}, Absent, "", "C:\\pod", {before, inside}},
      // The same when the twin left before its change came: Pod's own child stays as it is.
      {{"C:\\Pod", "C:\\Pod\\a"}, Absent, "", "C:\\pod\\a", {before, inside}},
      {{"C:\\Pod", "C:\\Pod\\a"}, Absent, "C:\\pod\\a", "", {before, inside}},
      {{"C:\\Pod"}, Absent, "C:\\pod", "", {before, inside}},
      // The disk says that Pod was respelt, or left.
      {{"C:\\pod"}, Absent, "C:\\pod", "", {"C:\\pod 5", "C:\\pod\\a 0"}},
      {{}, Absent, "", "C:\\pod", {}},
      // Where letter case does not matter, every spelling is the one entry.
      {{}, AnyCase, "C:\\POD\\a", "", {before, "C:\\Pod\\a 5"}},
      {{}, AnyCase, "", "C:\\pod\\A", {before}},
      // Until the folder is read, nothing changes.
      {{}, Unread, "C:\\pod\\a", "", {before, inside}},
      {{}, Unread, "", "C:\\pod", {before, inside}},
  };
  // Also where the folder is large enough to find its children through a table.
  for (const int others : {0, 200}) {
    for (const auto& [listed, otherwise, upserted, removed, after] : cases) {
      Index index = drive_with({"Pod\\a"});
      for (int other = 0; other < others; ++other) {
        index.upsert_path(fmt::format("C:\\{}", other), {});
        index.upsert_path(fmt::format("C:\\Pod\\{}", other), {});
      }
      const Index::ListsName lists = disk_listing(listed, otherwise);
      if (!upserted.empty()) {
        const bool changes = after != Texts{before, inside};
        EXPECT_EQ(bool(index.upsert_path(upserted, {.size = 5, .is_dir = true}, lists)), changes);
      }
      if (!removed.empty()) index.remove_path(removed, lists);
      Texts twins = sized_paths(index);
      std::erase_if(twins, [](const std::string& sized) {
        const std::string_view name = std::string_view(sized).substr(sized.rfind('\\') + 1);
        return std::isdigit(static_cast<unsigned char>(name.front()));  // one of the others
      });
      EXPECT_EQ(twins, after) << upserted << removed << others;
    }
  }
}

TEST(Paths, AFileInThePlaceOfAFolderTakesNothingOfWhatLayBelowIt) {
  const std::set<std::string> respelt = {"C:\\pod"};
  const struct {
    std::string_view upserted;
    EntryMeta meta;
    std::set<std::string> listed;
    Texts after;
    std::optional<std::string> replaced;
  } cases[] = {
      {"C:\\pod", {.size = 5}, respelt, {"C:\\pod 5"}, "C:\\Pod"},
      {"C:\\Pod", {.size = 5}, {}, {"C:\\Pod 5"}, "C:\\Pod"},
      {"C:\\pod",
       {.size = 5, .is_dir = true},
       respelt,
       {"C:\\pod 5", "C:\\pod\\a 0", "C:\\pod\\b 0"},
       std::nullopt},
      {"C:\\Pod\\a", {.size = 5}, {}, {"C:\\Pod 0", "C:\\Pod\\a 5", "C:\\Pod\\b 0"}, std::nullopt},
  };
  for (const auto& [upserted, meta, listed, after, replaced] : cases) {
    Index index = drive_with({"Pod\\a", "Pod\\b"});
    const Index::PathUpsert done =
        index.upsert_path(upserted, meta, disk_listing(listed, Index::Listing::Absent));
    EXPECT_TRUE(done);
    EXPECT_EQ(sized_paths(index), after) << upserted;
    EXPECT_EQ(done.replaced ? std::optional(done.replaced->path) : std::nullopt, replaced);
    EXPECT_EQ(index.live_entries(), after.size() + 1);
  }
}

TEST(Names, AreCutAtACharacterAndAreAlwaysUtf8) {
  const std::string most(MAX_NAME_SIZE - 1, 'a');
  Index index;
  // A scan's names are stored all at once, a change's one by one.
  commit(index, "C:",
         {{10, ROOT_KEY, most + "b"},
          {11, ROOT_KEY, most + "ą"},
          {14, ROOT_KEY, most.substr(1) + "İ"},
          {15, ROOT_KEY, "Ą\xFF"},
          {16, ROOT_KEY, "After"}});
  const EntryId grows = index.upsert(0, 12, ROOT_KEY, most.substr(1) + "İ", {});
  const EntryId broken = index.upsert(0, 13, ROOT_KEY, "A\xFF", {});
  EXPECT_TRUE(path_of(index, 10) == "C:\\" + most + "b");
  EXPECT_TRUE(path_of(index, 11) == "C:\\" + most);
  const auto entry = [&](uint64_t key) { return index.lookup_key(0, key).value(); };
  for (const EntryId id : {grows, entry(14)}) {
    EXPECT_TRUE(index.name(id).ends_with("aİ"));
    EXPECT_TRUE(index.folded_name(id).ends_with("ai"));
    EXPECT_EQ(index.folded_name(id).size(), MAX_NAME_SIZE - 1);
  }
  EXPECT_EQ(std::string(index.name(broken)), "A\uFFFD");
  EXPECT_EQ(std::string(index.name(entry(15))), "Ą\uFFFD");
  EXPECT_EQ(std::string(index.folded_name(entry(15))), "ą\uFFFD");
  EXPECT_EQ(std::string(index.folded_name(entry(16))), "after");
}

TEST(Names, OfThePastAreDroppedOnceTheyOutweighTheRest) {
  Index index = drive_with({"Ąžuolas\\Kept.TXT"});
  size_t largest = 0;
  for (int rename = 0; rename < 600; ++rename) {
    index.upsert(0, 99, ROOT_KEY, std::string(MAX_NAME_SIZE, 'A' + rename % 2), {});
    largest = std::max(largest, index.name_bytes());
  }
  EXPECT_NEAR(largest, 64 << 20, 4 * MAX_NAME_SIZE);
  EXPECT_LT(index.name_bytes(), largest / 4);
  EXPECT_EQ(index.entry_path(at(index, "c:\\ąžuolas\\kept.txt")), "C:\\Ąžuolas\\Kept.TXT");
}

TEST(Paths, AreFoundHoweverTheyAreSpeltAndOnTheVolumeWithTheLongestRoot) {
  Index index = drive_with({"Data\\hidden by the volume", "Database\\Ž.txt"});
  commit(index, "C:\\Data", {{10, ROOT_KEY, "inner"}});
  commit(index, "\\\\Šerver\\share", {{10, ROOT_KEY, "far"}});
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"C:", "C:\\"},
      {" c://DATABASE\\\\ž.TXT/\u3000", "C:\\Database\\Ž.txt"},
      {"c:/data/INNER", "C:\\Data\\inner"},
      {"C:\\Data", "C:\\Data\\"},
      {"//šERVER/share/far", "\\\\Šerver\\share\\far"},
      {"C:\\Data\\hidden by the volume", ""},
      {"\\\\Šerver\\shared\\far", ""},
      {"C:Database", ""},
      {"C:\\Database\\..\\Database", ""},
      {"C:\\.\\Database", ""},
      {"", ""}};
  for (const auto& [given, path] : cases) {
    EXPECT_EQ(index.entry_path(index.lookup_path(given).value_or(NO_ENTRY)), path) << given;
  }
}

TEST(Paths, OnlyLiveFilesHaveAnExtension) {
  Index index = drive_with({"a.tar.GZ", "dot.", "plain", "folder.d\\"});
  const EntryId archive = at(index, "C:\\a.tar.gz");
  EXPECT_EQ(index.entry_extension(archive), "GZ");
  EXPECT_EQ(index.entry_extension(at(index, "C:\\dot.")), "");
  EXPECT_EQ(index.entry_extension(at(index, "C:\\plain")), std::nullopt);
  EXPECT_EQ(index.entry_extension(at(index, "C:\\folder.d")), std::nullopt);
  index.remove_path("C:\\a.tar.gz");
  EXPECT_EQ(index.entry_extension(archive), std::nullopt);
  EXPECT_THAT(index.entry_path(archive), IsEmpty());
}

TEST(Totals, SaturateAndAreSharedUntilAChange) {
  Index index = drive_with({"empty\\"});
  for (const char* path : {"C:\\a\\1", "C:\\a\\2", "C:\\b\\3"}) {
    index.upsert_path(path, {.size = UINT64_MAX / 2 + 1});
  }
  const auto before = index.totals();
  EXPECT_EQ(before->size_of(at(index, "C:\\a")), UINT64_MAX);
  EXPECT_EQ(before->size_of(at(index, "C:")), UINT64_MAX);
  EXPECT_EQ(before->file_count_of(at(index, "C:")), 3u);
  EXPECT_EQ(before->size_of(NO_ENTRY), 0u);
  EXPECT_EQ(index.totals(), before);

  index.remove_path("C:\\a");
  EXPECT_EQ(index.totals()->file_count_of(at(index, "C:")), 1u);
  EXPECT_EQ(before->file_count_of(at(index, "C:")), 3u);
}

}  // namespace
}  // namespace ruze::core
