#include "app/updater/client/staging.h"

#include <gmock/gmock.h>

#include "app/updater/tests/site.h"
#include "ruze-platform/directory.h"
#include "ruze-platform/file.h"
#include "tests/support/expect.h"
#include "tests/support/manual_clock.h"

namespace ruze::app::updater {
namespace {

using test::ok;

constexpr std::string_view NEW_MANIFEST =
    R"({"version":"0.3.0","system":"test","program":"a.exe"})";
// In the order in which the swap moves them: the program last, its manifest after it.
constexpr std::string_view MOVED_IN_ORDER[] = {"b.txt", R"(sub\c.txt)", "a.exe", "release.json"};

Package new_release() {
  return {
      .manifest = std::string(NEW_MANIFEST),
      .files = {{"a.exe", "new a.exe"}, {"b.txt", "new b.txt"}, {"sub/c.txt", "new sub\\c.txt"}}};
}

struct OldCopy : Site {
  OldCopy() {
    for (const std::string_view name : {"a.exe", "b.txt", R"(sub\c.txt)", "settings.json"}) {
      dir.write(fmt::format(R"(copy\{})", name), fmt::format("old {}", name));
    }
    ok(stage(installation, new_release()));
  }

  std::string read(std::string_view name) const {
    return dir.read(fmt::format(R"(copy\{})", name));
  }

  Installation installation = ok(Installation::around(dir / R"(copy\a.exe)")).value();
};

// A swap that stops anywhere leaves the files of one that was killed there: each file is old or
// new, the program is whole, and the manifest still names the old release, so the next check offers
// the new one again. A folder in the place of one file stops the swap there.
TEST(Swap, WhereverItStopsTheCopyStillStartsAndTheNextSwapFinishes) {
  const test::ManualClock no_waiting;
  for (size_t stop = 0; stop < std::size(MOVED_IN_ORDER); ++stop) {
    const OldCopy copy;
    const std::string_view obstacle = MOVED_IN_ORDER[stop];
    ok(platform::remove_file(copy.dir / fmt::format(R"(copy\{})", obstacle)));
    copy.dir.write(fmt::format(R"(copy\{}\inside)", obstacle));
    EXPECT_FALSE(swap_in(copy.installation, no_waiting)) << obstacle;

    for (size_t i = 0; i + 1 < std::size(MOVED_IN_ORDER); ++i) {
      const std::string_view name = MOVED_IN_ORDER[i];
      if (i == stop) continue;
      EXPECT_EQ(copy.read(name), fmt::format("{} {}", i < stop ? "new" : "old", name)) << obstacle;
    }
    if (obstacle != MANIFEST_FILE) {
      EXPECT_EQ(ok(Installation::around(copy.dir / R"(copy\a.exe)"))->manifest.version.text(),
                "0.2.0");
    }

    ok(platform::remove_tree(copy.dir / fmt::format(R"(copy\{})", obstacle)));
    ok(stage(copy.installation, new_release()));
    ok(swap_in(copy.installation));
    for (const std::string_view name : MOVED_IN_ORDER) {
      EXPECT_EQ(copy.read(name), name == MANIFEST_FILE ? NEW_MANIFEST : "new " + std::string(name));
    }
    EXPECT_EQ(copy.read("settings.json"), "old settings.json");
  }
}

}  // namespace
}  // namespace ruze::app::updater
