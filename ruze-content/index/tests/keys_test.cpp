#include "ruze-content/index/keys.h"

#include <gtest/gtest.h>

#include <vector>

namespace ruze::content::indexer {
namespace {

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
    EXPECT_EQ(PrefixSet(paths).is_under(key), under) << key << testing::PrintToString(paths);
  }
}

}  // namespace
}  // namespace ruze::content::indexer
