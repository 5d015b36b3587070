#include "ruze-content/index/keys.h"

#include <gtest/gtest.h>

#include <vector>

#include "ruze-platform/directory.h"
#include "tests/support/expect.h"
#include "tests/support/files.h"

namespace ruze::content::indexer {
namespace {

// Twins in other letter case are two documents where the folder holds two files, and one where it
// holds one: a key made of any spelling then finds the document kept from before.
TEST(ContentKeys, AreThoseOfOneDocumentExactlyWhereItsFolderTellsLetterCaseApart) {
  const test::TempDir dir;
  dir.write("Pod.docx", "1");
  dir.write("pod.docx", "2");
  const size_t files = test::ok(platform::list_dir(dir.path())).size();
  const std::string upper = dir / "Pod.docx", lower = dir / "pod.docx";
  EXPECT_EQ(path_key(upper) == path_key(lower), files == 1);
  EXPECT_EQ(path_key(upper) == to_lower(upper), files == 1);

  const PrefixSet removed(std::vector{lower}, PrefixSet::Match::Keys);
  EXPECT_TRUE(removed.is_under(path_key(lower)));
  EXPECT_EQ(removed.is_under(path_key(upper)), files == 1);
  // A full sync prunes under its roots whatever the spelling, so keys of either kind go.
  const PrefixSet synced(std::vector{dir.path()}, PrefixSet::Match::AnyCase);
  EXPECT_TRUE(synced.is_under(path_key(upper)) && synced.is_under(to_lower(upper)));
}

TEST(ContentKeys, AKeyIsUnderAPathOnlyAtTheEndOfAName) {
  struct Case {
    std::vector<std::string> paths;
    const char* key;
    bool under;
  };
  const Case cases[] = {
      {{R"(C:\Docs\/)"}, R"(c:\docs\sub\a.pdf)", true},
      {{R"(C:\Docs\)"}, R"(c:\docs)", true},
      {{R"(C:\Docs)"}, R"(c:\docs/a.pdf)", true},
      {{R"(C:\Docs)"}, R"(c:\docsold\a.pdf)", false},
      {{R"(C:\Docs\a.pdf)"}, R"(c:\docs)", false},
      {{R"(C:\)"}, R"(c:\a.pdf)", true},
      {{R"(\)"}, R"(\a.pdf)", true},
      {{""}, R"(c:\a.pdf)", false},
      {{R"(C:\a)", R"(C:\Ąb)", R"(C:\Ąb\c\d\e\f\g)"}, R"(c:\ąb\a.pdf)", true},
      {{}, R"(c:\a.pdf)", false},
  };
  for (const auto& [paths, key, under] : cases) {
    const PrefixSet prefixes(paths, PrefixSet::Match::AnyCase);
    EXPECT_EQ(prefixes.is_under(key), under) << key << testing::PrintToString(paths);
  }
}

}  // namespace
}  // namespace ruze::content::indexer
