#include "app/indexing/worker_plan.h"

#include <gmock/gmock.h>

namespace ruze::app {
namespace {

using fs::DriveKind;
using testing::ElementsAre;

const std::vector<fs::DriveInfo> DRIVES = {
    {.letter = 'C', .fs = "ntfs"},
    {.letter = 'D', .fs = "exFAT"},
    {.letter = 'E', .fs = "NTFS", .kind = DriveKind::Removable},
};

std::vector<std::string> keys(const Settings& settings, bool elevated) {
  std::vector<std::string> lines;
  for (const WorkerPlan& plan : wanted_workers(settings, DRIVES, elevated)) {
    lines.push_back(plan.root + " " + plan.key);
  }
  return lines;
}

TEST(WorkerPlan, NewFixedDrivesAreOnAndTheUsersChoiceStands) {
  Settings settings{.drives = {{"D", false}, {"Z", true}}};
  EXPECT_TRUE(add_new_drives(settings, DRIVES));
  EXPECT_FALSE(add_new_drives(settings, DRIVES));
  EXPECT_EQ(settings.drives,
            (std::map<std::string, bool>{{"C", true}, {"D", false}, {"E", false}, {"Z", true}}));
  EXPECT_THAT(keys(settings, false), ElementsAre(R"(C:\ drive:true:false:)"));
}

TEST(WorkerPlan, AKeyHoldsTheExclusionsThatItsWorkerUses) {
  const Settings settings{
      .drives = {{"C", true}, {"D", true}, {"E", true}},
      .exclude = {R"(C:\Žiema)", R"(c:\Temp)", R"(D:\)", R"(\\NAS\docs)", R"(\\nas\docs2\old)"},
      .smb = {{R"(\\nas\Docs)", true, 2}, {R"(\\nas\off)", false}, {"no share"}},
  };
  const std::string walked = R"(D:\ drive:false:false:d:\)", removable = R"(E:\ drive:true:true:)",
                    share = R"(\\nas\Docs\ smb:2:\\nas\docs)";
  EXPECT_THAT(keys(settings, false),
              ElementsAre(R"(C:\ drive:true:false:c:\temp|c:\žiema)", walked, removable, share));
  EXPECT_THAT(keys(settings, true),
              ElementsAre(R"(C:\ drive:true:false:)", walked, removable, share));
  EXPECT_EQ(std::get<ShareSource>(wanted_workers(settings, {}, false).at(0).source).interval,
            std::chrono::minutes(5));
}

}  // namespace
}  // namespace ruze::app
