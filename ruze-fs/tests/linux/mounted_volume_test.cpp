// Scan and follower together on a mounted NTFS image, the test writing the journal as Windows
// would.
#include <gmock/gmock.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include "ruze-fs/drives.h"
#include "ruze-fs/mft/scan.h"
#include "ruze-fs/tests/fake_volume.h"
#include "ruze-fs/tests/linux/churn.h"
#include "ruze-fs/tests/listing.h"
#include "ruze-fs/tests/ntfs_bytes.h"
#include "ruze-fs/usn/follow.h"
#include "ruze-fs/watch/pending.h"
#include "ruze-platform/directory.h"
#include "ruze-platform/process.h"
#include "tests/support/files.h"
#include "tests/support/scoped_variable.h"

namespace ruze::fs::test {
namespace {

namespace disk = std::filesystem;
using namespace usn::reason;

// Lets the test act whenever the follower has caught up and waits.
class ActingClock : public SkippingClock {
 public:
  explicit ActingClock(std::function<void()> act) : act_(std::move(act)) {}
  void sleep_for(platform::Duration duration) const override {
    act_();
    SkippingClock::sleep_for(duration);
  }

 private:
  std::function<void()> act_;
};

class MountedVolume : public testing::Test {
 protected:
  static int ntfs_image(Lines arguments) {
    arguments.insert(arguments.begin(), ruze::test::source_path("tests/support/ntfs_image.py"));
    return ok(ok(platform::Process::spawn("python3", arguments)).wait());
  }

  void SetUp() override {
    ASSERT_EQ(ntfs_image({"create", root + ".ntfs"}), 0);
    const int code = ntfs_image({"mount", root + ".ntfs", root});
    if (code == 77) GTEST_SKIP() << "cannot mount NTFS images here";
    ASSERT_EQ(code, 0);
    mounted = true;
  }

  void TearDown() override { unmount(); }
  void unmount() {
    if (std::exchange(mounted, false)) ntfs_image({"unmount", root});
  }

  core::Index scan() {
    core::VolumeBuilder builder("D:", core::VolumeKind::Ntfs);
    position = ok(mft::scan_volume('D', builder, [](uint64_t /*done*/, uint64_t /*count*/) {}));
    return committed(std::move(builder));
  }

  Result<JournalPos> follow(core::Index& index, std::function<void()> while_idle) {
    const auto sink = [&](const std::vector<UsnChange>& batch, JournalPos /*reached*/) {
      for (const UsnChange& change : batch) apply(index, 0, change);
    };
    return usn::follow_journal('D', position, stop, sink, platform::open_volume_device,
                               ActingClock(std::move(while_idle)));
  }

  uint64_t reference(const disk::path& path) const {
    struct stat status{};
    EXPECT_EQ(stat(path.c_str(), &status), 0);
    return path == root ? core::ROOT_KEY : status.st_ino;
  }

  void record(const disk::path& path, uint32_t reasons) {
    std::ofstream(journal, std::ios::app)
        << journal_record({reference(path), reference(path.parent_path()), 0, reasons,
                           is_directory(path) ? 0x10U : 0x20U, path.filename()});
  }

  void remove(const disk::path& path) {
    while (is_directory(path) && !is_empty(path)) remove(*disk::directory_iterator(path));
    record(path, FileDelete);
    disk::remove(path);
  }

  void change_at_random() {
    const unsigned dice = churn.roll(12);
    const disk::path old_path = dice < 6 ? churn.existing() : "", path = churn.vacant(old_path);
    if (path.empty()) return;
    if (old_path.empty()) {
      dice % 2 ? churn.append(path) : (void)create_directory(path);
      record(path, FileCreate);
    } else if (dice == 0) {
      remove(old_path);
    } else if (dice < 3 && !is_directory(old_path)) {
      churn.append(old_path);
      record(old_path, 0x2);
    } else {
      record(old_path, RenameOldName);
      disk::rename(old_path, path);
      record(path, RenameNewName);
    }
  }

  const ruze::test::TempDir temp;
  const ruze::test::ScopedVariable mounts{"KRVDUVORO_MOUNTS", temp.native()};
  const std::string root = temp.native() + "/D", journal = root + ".usn";
  bool mounted = false;
  Churn churn{root, 1};
  JournalPos position;
  const StopFlag stop;
};

TEST_F(MountedVolume, FollowingEndsEqualToAFreshScan) {
  ASSERT_EQ(drives::list_drives().at(0).fs, "NTFS");
  for (int step = 0; step < 60; ++step) change_at_random();
  core::Index index = scan();
  int steps = 0;
  const JournalPos end = ok(follow(index, [&] {
    if (++steps <= 200) change_at_random();
    if (steps == 220) stop.request();
  }));
  unmount();
  const Lines fresh = listing(scan(), Show::AllButFolderTimes);
  EXPECT_GT(fresh.size(), 10);
  EXPECT_THAT(listing(index, Show::AllButFolderTimes), testing::ContainerEq(fresh));
  EXPECT_EQ(end, position);
}

TEST_F(MountedVolume, ALostJournalAsksForARescan) {
  core::Index index = scan();
  const auto discard_records = [&] { std::ofstream(journal) << std::string(64, '\0'); };
  EXPECT_EQ(error_of(follow(index, discard_records)),
            "D: USN journal entries at 0 were overwritten; rescan needed");
  EXPECT_EQ(error_of(follow(index, {})),
            "D: USN journal wrapped past the saved position; rescan needed");

  scan();
  EXPECT_EQ(error_of(follow(index, [&] { disk::remove(journal); })),
            "D: USN journal was deleted; rescan needed");
  const std::ofstream recreated(journal);
  EXPECT_THAT(error_of(follow(index, {})), testing::StartsWith("D: USN journal was recreated"));
}

// A change notice that names a file of an NTFS volume by its short name, as Windows may.
TEST_F(MountedVolume, FindsTheLongNameOfAShortOne) {
  using enum platform::FileAction;
  const auto give_short_name = [](const disk::path& path, std::string_view name) {
    ASSERT_EQ(setxattr(path.c_str(), "system.ntfs_dos_name", name.data(), name.size(), 0), 0);
  };
  disk::create_directories(root + "/Program Files");
  give_short_name(root + "/Program Files", "PROGRA~1");
  core::Index index = scan();
  std::ofstream(root + "/Program Files/Long file name.txt") << "text";
  give_short_name(root + "/Program Files/Long file name.txt", "LONGFI~1.TXT");
  EXPECT_EQ(ok(platform::long_path(R"(D:\progra~1\LONGFI~1.TXT)")),
            R"(D:\Program Files\Long file name.txt)");

  const auto notify = [&](platform::FileAction action, std::string path) {
    watch::PendingSet pending;
    pending.fold({{{action, std::move(path)}}});
    for (const FsChange& change : pending.take_batch(StopFlag())) apply(index, change);
    return listing(index);
  };
  const Lines before = listing(index);
  Lines after = before;
  after.insert(after.begin() + 1, R"(Program Files\Long file name.txt)");
  EXPECT_EQ(notify(Added, R"(D:\PROGRA~1\LONGFI~1.TXT)"), after);
  disk::remove(root + "/Program Files/Long file name.txt");
  EXPECT_EQ(notify(Removed, R"(D:\PROGRA~1\LONGFI~1.TXT)"), before);
}

// NTFS gives a new file the lowest short name that is free, so the short name of a file that was
// removed or renamed may belong to another one by the time the notice is read.
TEST_F(MountedVolume, AShortNameOfAFileThatLeftIsNotTakenForTheFileThatHasItNow) {
  using enum platform::FileAction;
  const auto give_short_name = [](const disk::path& path, std::string_view name) {
    ASSERT_EQ(setxattr(path.c_str(), "system.ntfs_dos_name", name.data(), name.size(), 0), 0);
  };
  const auto write = [&](const std::string& name, std::string_view short_name) {
    std::ofstream(root + "/Docs/" + name) << name;
    give_short_name(root + "/Docs/" + name, short_name);
  };
  disk::create_directories(root + "/Docs");
  write("Hello World.txt", "HELLOW~1.TXT");
  write("Report one.txt", "REPORT~1.TXT");
  write("Kept file.txt", "KEPTFI~1.TXT");
  core::Index index = scan();

  // ren HELLOW~1.TXT "Hello World2.txt": the new name takes the short one that the old one freed.
  disk::rename(root + "/Docs/Hello World.txt", root + "/Docs/Hello World2.txt");
  give_short_name(root + "/Docs/Hello World2.txt", "HELLOW~1.TXT");
  // del REPORT~1.TXT, and a new file takes its short name.
  disk::remove(root + "/Docs/Report one.txt");
  write("Report two.txt", "REPORT~1.TXT");
  watch::PendingSet pending;
  pending.fold({{{RenamedFrom, R"(D:\Docs\HELLOW~1.TXT)"},
                 {RenamedTo, R"(D:\Docs\Hello World2.txt)"},
                 {Removed, R"(D:\Docs\REPORT~1.TXT)"},
                 {Added, R"(D:\Docs\Report two.txt)"}}});
  for (const FsChange& change : pending.take_batch(StopFlag())) apply(index, change);
  unmount();
  EXPECT_EQ(listing(index), listing(scan()));
}

}  // namespace
}  // namespace ruze::fs::test
