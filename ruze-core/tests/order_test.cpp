#include <gmock/gmock.h>

#include "ruze-core/natord.h"
#include "ruze-core/tests/fixtures.h"

namespace ruze::core {
namespace {

using namespace fixtures;
using testing::ElementsAre;

TEST(NaturalOrder, ComparesRunsOfDigitsAsNumbers) {
  const Texts ascending = {"",
                           "0",
                           "00",
                           "9",
                           "09",
                           "10",
                           "a",
                           "a-",
                           "a0",
                           "a1",
                           "a1z",
                           "a01",
                           "a001",
                           "a2",
                           "a10",
                           "a10b2",
                           "a10b10",
                           "a19",
                           "a100",
                           "a99999999999999999999",
                           "a100000000000000000000",
                           "a_",
                           "z",
                           "ž"};
  for (size_t a = 0; a < ascending.size(); ++a) {
    for (size_t b = 0; b < ascending.size(); ++b) {
      EXPECT_EQ(natord::compare(ascending[a], ascending[b]), a <=> b)
          << ascending[a] << " and " << ascending[b];
    }
  }
}

TEST(NameOrder, ListsFoldersFirstThenByFoldedThenStoredName) {
  Index index = drive_with({"report 10.txt", "Report 9.txt", "a name beyond sixteen bytes z",
                            "a name beyond sixteen bytes a", "abc", "z\\ABC"});
  const auto before = index.name_order();
  EXPECT_THAT(
      names_of(index, before->order),
      ElementsAre("C:", "z", "a name beyond sixteen bytes a", "a name beyond sixteen bytes z",
                  "ABC", "abc", "Report 9.txt", "report 10.txt"));

  index.upsert_path("C:\\abc", {.size = 1});
  EXPECT_EQ(index.name_order(), before);
  const EntryId removed = at(index, "C:\\abc");
  index.remove_path("C:\\abc");
  EXPECT_EQ(index.name_order()->ranks[removed], NO_RANK);
  EXPECT_EQ(before->ranks[removed], 5u);
}

TEST(Sorting, EachKeyHasItsOrderAndDescendingIsTheExactReverse) {
  Index index;
  add_volume(index, "D:");
  add_volume(index, "C:");
  index.upsert_path("C:\\b\\deep\\x.mp10", {.size = 7, .modified = -5, .created = 3});
  index.upsert_path("C:\\b\\y.MP3", {.size = 1, .modified = 9, .created = 2});
  index.upsert_path("C:\\c\\none", {.size = 4, .modified = 2, .created = 1});
  index.upsert_path("D:\\a.7z", {.size = 4});
  const std::pair<SortKey, Texts> cases[] = {
      {SortKey::Name, {"b", "c", "C:", "D:", "deep", "a.7z", "none", "x.mp10", "y.MP3"}},
      {SortKey::Path, {"C:", "D:", "b", "c", "deep", "y.MP3", "x.mp10", "none", "a.7z"}},
      {SortKey::Ext, {"b", "c", "C:", "D:", "deep", "none", "a.7z", "y.MP3", "x.mp10"}},
      {SortKey::Size, {"y.MP3", "c", "D:", "a.7z", "none", "deep", "x.mp10", "b", "C:"}},
      {SortKey::Modified, {"x.mp10", "b", "c", "C:", "D:", "deep", "a.7z", "none", "y.MP3"}},
      {SortKey::Created, {"b", "c", "C:", "D:", "deep", "a.7z", "none", "y.MP3", "x.mp10"}}};
  for (const auto& [key, names] : cases) {
    EXPECT_EQ(find(index, "", {.sort = key}), names);
    EXPECT_EQ(find(index, "", {.descending = true, .sort = key}),
              Texts(names.rbegin(), names.rend()));
  }
}

TEST(Sorting, KeepsRepeatedResultsAndThoseThatAreGone) {
  Index index = drive_with({"gone.a"});
  index.upsert_path("C:\\kept.b", {.size = 1});
  const EntryId gone = at(index, "C:\\gone.a"), kept = at(index, "C:\\kept.b");
  index.remove_path("C:\\gone.a");
  for (const SortKey key : ALL_SORT_KEYS) {
    EntryIds ids = {kept, NO_ENTRY, gone, kept};
    duvoro::sort_results(index, ids, key, false);
    if (key == SortKey::Name || key == SortKey::Ext) {
      EXPECT_THAT(ids, ElementsAre(kept, kept, gone, NO_ENTRY));
    } else {
      EXPECT_THAT(ids, ElementsAre(gone, NO_ENTRY, kept, kept));
    }
  }
}

}  // namespace
}  // namespace ruze::core
