#include "app/indexing/ntfs_cycle.h"
#include "app/indexing/tests/fixture.h"
#include "app/indexing/volume_worker.h"
#include "ruze-core/persist/checksum.h"
#include "ruze-core/persist/format.h"

namespace ruze::app {
namespace {

using namespace core::persist;

template <class... Fields>
void append(std::string& out, const Fields&... fields) {
  (out.append(reinterpret_cast<const char*>(&fields), sizeof fields), ...);
}

// An index.bin in which every volume id is taken. Committing as many volumes would take minutes.
std::string full_index_file() {
  std::string body;
  append(body, VERSION, uint32_t{core::NO_VOLUME});
  for (core::VolumeId id = 0; id < core::NO_VOLUME; ++id) {
    const std::string root = fmt::format(R"(\\server\{}\)", id);
    append(body, id, core::VolumeKind::Smb, static_cast<uint32_t>(root.size()));
    body += root;
    append(body, /*next key*/ core::ROOT_KEY + 1, /*has state*/ uint8_t{0},
           /*entries*/ uint32_t{1});
    append(body, RecordHead{core::ROOT_KEY, NO_PARENT, 1}, 'x', RecordTail{.directory = 1});
  }
  IndexChecksum checksum;
  checksum.feed(bytes_of(body));
  append(body, checksum.finish());
  return std::string(MAGIC) + body;
}

using FullIndex = WorkerFixture;

TEST_F(FullIndex, AVolumeThatFindsNoRoomIsAnError) {
  const std::string no_room = "the index has no room for this volume";
  dir.write(R"(data\index.bin)", full_index_file());
  load_saved_index(*state);
  ASSERT_EQ(state->index.read()->live_entries(), core::NO_VOLUME);

  const std::string root = dir / R"(data\)";
  start_volume_worker(*state, {root, "", DriveSource{.removable = true}}, stop);
  ASSERT_TRUE(reaches(VolumeState::Error));
  EXPECT_EQ(volume().error, no_room);
  EXPECT_TRUE(log.contains(fmt::format("volume {}: {}", root, no_room)));

  const NtfsDrive drive{.scan = [](auto&&...) { return fs::JournalPos{}; }};
  EXPECT_EQ(test::error_of(run_ntfs_cycles(job_for(R"(D:\)"), drive)), no_room);
}

}  // namespace
}  // namespace ruze::app
