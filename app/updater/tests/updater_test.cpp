#include <gmock/gmock.h>

#include "app/updater/progress.h"
#include "app/updater/tests/site.h"
#include "ruze-platform/file.h"
#include "tests/support/expect.h"
#include "tests/support/log_capture.h"

namespace ruze::app::updater {
namespace {

using test::error_of;
using test::ok;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;

constexpr std::string_view MALFORMED = "the feed is malformed: `releases` must be a list";

// The reply of a check, with the program's own version taken out.
std::string reply_of(Updater& updater) {
  UpdateInfo info = updater.check();
  EXPECT_EQ(std::exchange(info.current, "V"), version());
  return json::to_text(info);
}

TEST(FeedUrl, IsTheTrimmedVariableOrTheBuiltInAddress) {
  const auto with = [](const std::optional<std::string>& value) {
    const test::ScopedVariable variable("KRVDUVORO_FEED", value);
    return feed_url();
  };
  EXPECT_THAT(with(std::nullopt), StartsWith("https://"));
  EXPECT_EQ(with(" \t\u2003"), with(std::nullopt));
  EXPECT_EQ(with("\u00A0 HTTP://Host/Feed \n"), "HTTP://Host/Feed");
}

TEST(UpdateCheck, OffersTheNewestReleaseOfThisSystem) {
  Site site;
  json::Value newest = feed_entry("0.10.0");
  newest["notes"] = "\n # News \n";
  const json::Value foreign = {{"system", "other"}, {"version", "9.0.0"}};
  site.publish({feed_entry("0.3.0"), newest, foreign, feed_entry("0.9.0")});

  const test::LogCapture log;
  EXPECT_EQ(reply_of(site.updater), R"({"available":true,"current":"V","version":"0.10.0",)"
                                    R"("notes":"# News","sizeBytes":1234})");
  EXPECT_THAT(log.lines(),
              ElementsAre(fmt::format(
                  "INFO [krv_duvoro::updater] update: 0.10.0 available (current {})", version())));
}

TEST(UpdateCheck, LeavesOutBlankNotesAndCutsLongOnesBetweenCharacters) {
  Site site;
  json::Value entry = feed_entry("0.3.0");
  entry["notes"] = " \u2003\n";
  entry["size"] = 0;
  site.publish({entry});
  EXPECT_EQ(reply_of(site.updater), R"({"available":true,"current":"V","version":"0.3.0"})");

  std::string longest;
  for (int i = 0; i < 2000; ++i) longest += "ž\U0001F600";
  entry["notes"] = " " + longest + "ž";
  site.publish({entry});
  EXPECT_EQ(site.updater.check().notes, longest);
}

TEST(UpdateCheck, CountsEqualAndOlderReleasesAsUpToDate) {
  Site site;
  for (const char* other : {"0.2.0", "0.2.0+again", "0.2.0-rc.1", "0.1.9"}) {
    site.publish({feed_entry(other)});
    EXPECT_EQ(reply_of(site.updater), R"({"available":false,"current":"V"})") << other;
  }
  site.publish({});
  const test::LogCapture log;
  EXPECT_EQ(reply_of(site.updater), R"({"available":false,"current":"V"})");
  EXPECT_TRUE(log.contains(fmt::format("update: up to date ({})", version())));
}

TEST(UpdateCheck, KnowsAnInstalledCopyByItsManifest) {
  Site site;
  site.publish({feed_entry("0.3.0")});
  const test::LogCapture log;
  for (const char* program : {R"(copy\b.exe)", R"(elsewhere\a.exe)"}) {
    Updater stranger(site.dir / program);
    EXPECT_EQ(reply_of(stranger), R"({"available":false,"current":"V","error":"not installed"})");
  }
  ok(platform::write_file(site.manifest, "{"));
  EXPECT_THAT(site.updater.check().error.value_or(""), HasSubstr("release.json is malformed"));
  EXPECT_THAT(log.lines(), IsEmpty());
}

TEST(ResolveUpdate, FallsBackOnTheLastFindUntilTheFeedWithdrawsIt) {
  Site site;
  const UpdateClient client = ok(site.updater.update_manager(CHECK_TIMEOUT));
  const auto resolved = [&] {
    const Result<Release> release = site.updater.resolve_update(client);
    return release ? release->version.text() : error_of(release);
  };
  site.publish({feed_entry("0.3.0")});
  ASSERT_TRUE(site.updater.check().available);
  site.publish({feed_entry("0.4.0")});
  EXPECT_EQ(resolved(), "0.4.0");

  site.break_feed();
  const test::LogCapture log;
  EXPECT_EQ(site.updater.check().error, MALFORMED);
  EXPECT_EQ(resolved(), "0.3.0");
  EXPECT_THAT(log.lines(), ElementsAre(fmt::format(
                               "WARN [krv_duvoro::updater] update check failed: {}", MALFORMED)));

  site.publish({});
  EXPECT_EQ(resolved(), "no update available");
  site.break_feed();
  EXPECT_EQ(resolved(), MALFORMED);

  site.publish({feed_entry("0.3.0")});
  ASSERT_TRUE(site.updater.check().available);
  site.publish({});
  ASSERT_FALSE(site.updater.check().available);
  site.break_feed();
  EXPECT_EQ(resolved(), MALFORMED);
}

// A copy that has been updated past what an earlier check found, as the command line can while the
// window runs: a failed second check must not bring that release back.
TEST(ResolveUpdate, DropsAFindThatTheInstalledCopyHasOvertaken) {
  const auto install = [](const Site& site, std::string_view version) {
    site.dir.write(R"(copy\release.json)",
                   fmt::format(R"({{"version":"{}","system":"test","program":"a.exe"}})", version));
  };
  for (const char* installed : {"0.3.0", "0.4.0"}) {
    Site site;
    site.publish({feed_entry("0.3.0")});
    ASSERT_TRUE(site.updater.check().available);
    site.break_feed();
    install(site, installed);
    const UpdateClient client = ok(site.updater.update_manager(CHECK_TIMEOUT));
    EXPECT_EQ(error_of(site.updater.resolve_update(client)), MALFORMED) << installed;
    EXPECT_FALSE(site.updater.pending_update.lock()->has_value()) << installed;
  }
}

TEST(UpdateProgress, IsClampedAndNeverRepeated) {
  ProgressChannel progress;
  for (const int16_t value : {-5, 0, 0, 40, 40, 120, 100}) progress.send(value);
  progress.close();
  std::vector<int> reported;
  for_each_percent(progress, [&](uint8_t percent) { reported.push_back(percent); });
  EXPECT_THAT(reported, ElementsAre(0, 40, 100));
}

}  // namespace
}  // namespace ruze::app::updater
