// Any bytes as the records of a change journal, through the follower and into an index.

#include "ruze-base/utf.h"
#include "ruze-core/index/index.h"
#include "ruze-fs/tests/fake_volume.h"
#include "ruze-fs/usn/follow.h"

namespace ruze::fs::test {
namespace {

// Feeds the input to the follower as a journal, in reads of this size, and applies each change to
// an index. Every path that results must be valid UTF-8, and the follower must end exactly at the
// journal's end.
constexpr size_t READ_SIZE = 512;

void follow(Bytes input) {
  const StopFlag stop;
  const SkippingClock clock;
  FakeVolume volume{.journal = std::string(text_of(input)), .paths = {{17, R"(\$Extend)"}}};
  // Bit 0x10, the directory attribute, makes 16 to 31 and 48 to 63 folders and 32 to 47 files.
  for (uint32_t file = 16; file < 64; ++file) {
    volume.files.emplace(file, platform::FileState{{.attributes = file & 0x10}, 1 + file % 2});
  }
  volume.on_journal_read = [&](int64_t usn) {
    // Stopping only when a read starts at the end lets all records through first.
    if (usn == volume.journal_end().next_usn) stop.request();
    clock.sleep_for(std::chrono::milliseconds(150));
    return READ_SIZE;
  };

  core::Index index;
  const core::VolumeId id = index.commit_volume({"D:", core::VolumeKind::Ntfs});
  const auto sink = [&](const std::vector<UsnChange>& batch, JournalPos /*reached*/) {
    for (const UsnChange& change : batch) {
      if (!is_valid_utf8(index.entry_path(apply(index, id, change)))) std::abort();
    }
  };
  const auto end =
      usn::follow_journal('D', {volume.journal_id}, stop, sink, volume.opener(), clock);
  if (end != volume.journal_end()) std::abort();
}

}  // namespace
}  // namespace ruze::fs::test

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ruze::fs::test::follow({data, size});
  return 0;
}
