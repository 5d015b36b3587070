// A change notice that names a file by the short name that the system gave it.
#include <windows.h>

#include <gmock/gmock.h>

#include "ruze-fs/tests/listing.h"
#include "ruze-fs/watch/pending.h"
#include "ruze-platform/directory.h"
#include "ruze-platform/path.h"
#include "ruze-platform/windows/wide.h"
#include "tests/support/files.h"

namespace ruze::fs::test {
namespace {

using enum platform::FileAction;

// Gives an empty string on failure. When the buffer is too small, `GetShortPathNameW` returns the
// size that it needs, which the lambda passes on to `read_wide_text`.
std::string short_path(const std::string& path) {
  const std::wstring wide = platform::to_wide(path);
  const auto found = platform::read_wide_text([&](wchar_t* buffer, DWORD capacity) {
    return GetShortPathNameW(wide.c_str(), buffer, capacity);
  });
  return found ? platform::from_wide(*found) : "";
}

TEST(WindowsShortName, IsTakenForTheLongOne) {
  const ruze::test::TempDir temp;
  temp.write(R"(Long file name.txt)");
  const std::string short_name(platform::file_name(short_path(temp / "Long file name.txt")));
  // Where a volume keeps no short names, the call succeeds and gives the long name back, so the
  // form of the name has to be checked.
  if (!platform::may_be_short_name(short_name)) {
    GTEST_SKIP() << "the system gave no short name of the form NAME~1: " << short_name;
  }
  core::Index index = walked(temp.path());
  const Lines before = listing(index);
  EXPECT_EQ(ok(platform::long_path(temp / short_name)), temp / "Long file name.txt");

  watch::PendingSet pending;
  // Were the short name not resolved, the upsert would add a second entry and the listing would
  // differ from `before`.
  pending.fold({{{Modified, temp / short_name}}});
  for (const FsChange& change : pending.take_batch(StopFlag())) apply(index, change);
  EXPECT_EQ(listing(index), before);
}

}  // namespace
}  // namespace ruze::fs::test
