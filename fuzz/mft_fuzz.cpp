// A damaged boot sector and FILE records, through the whole scan and into an index. The input is a
// list of changes (offset, size, bytes) to a sound volume: random bytes would not get past its
// first checks.

#include "ruze-core/index/index.h"
#include "ruze-fs/mft/scan.h"
#include "ruze-fs/tests/fake_volume.h"
#include "ruze-fs/tests/ntfs_bytes.h"
#include "ruze-fs/tests/scan_errors.h"

namespace ruze::fs::test {
namespace {

// Lays the input's changes over a small sound volume, scans it and commits what was read to a
// throwaway index. A scan may fail, but only with a known scan error, and its progress may never
// pass its total. Changes start below this size, so that they hit the part in use.
constexpr size_t USED_SIZE = 4096 + 20 * RECORD_SIZE;

std::string sound_volume() {
  const std::string times = standard_information(1, 2, 0x20);
  const std::string list = attribute_list_entry(0, 0) + attribute_list_entry(8, 1);
  return volume_image({
      {0, file_record(resident(0x20, list) + non_resident(0x80, "\x11\x08\x04", 20 * RECORD_SIZE))},
      {1, file_record(non_resident(0x80, "\x01\x04\x11\x08\x10", 0, 8))},
      {5, file_record(times + file_name("."), 3)},
      {16, file_record(times + file_name("Folder") + file_name("F~1", 5, ntfs::NameSpace::Dos), 3)},
      {17, file_record(times + file_name("ąžuolas 😀", 16) + resident(0x80, "text"))},
      {18, file_record(resident(0x20, "") + file_name("Link", 16))},
      {19, file_record(times + file_name("LINK", 16) + non_resident(0x80, "", 99), 1, 18)},
  });
}

// Each change is a two-byte offset, a size byte and 1 to 16 bytes of data: a size byte of 19 takes
// 1 + 19 % 16 = 4. As many bytes are replaced as are put in, so nothing after them shifts. An
// empty input leaves the volume sound.
std::string damaged_volume(Bytes changes) {
  // Built once and copied for each input, so damage doesn't carry over.
  static const std::string sound = sound_volume();
  std::string image = sound;
  ByteReader reader(changes);
  while (const auto offset = reader.read<uint16_t>()) {
    const auto bytes = reader.take(1 + reader.read<uint8_t>().value_or(0) % 16);
    if (bytes) image.replace(*offset % USED_SIZE, bytes->size(), text_of(*bytes));
  }
  return image;
}

void scan(Bytes input) {
  FakeVolume volume{.image = damaged_volume(input)};
  core::VolumeBuilder builder("D:", core::VolumeKind::Ntfs);
  const auto check_progress = [](uint64_t done, uint64_t count) {
    if (done > count) std::abort();
  };
  const Result<JournalPos> scanned =
      mft::scan_volume('D', builder, check_progress, volume.opener());
  if (scanned) {
    core::Index().commit_volume(std::move(builder));
  } else if (!is_scan_error(scanned.error().full())) {
    std::abort();
  }
}

}  // namespace
}  // namespace ruze::fs::test

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ruze::fs::test::scan({data, size});
  return 0;
}
