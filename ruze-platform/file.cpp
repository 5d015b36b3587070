#include "ruze-platform/file.h"

#include <algorithm>

#include "ruze-platform/os_error.h"
#include "ruze-platform/path.h"
#include "ruze-platform/volume_use.h"

namespace ruze::platform {

Result<size_t> File::read_at(uint64_t offset, MutableBytes buffer) const {
  size_t filled = 0;
  while (filled < buffer.size()) {
    const size_t count = TRY(read_some(offset + filled, buffer.subspan(filled)));
    if (count == 0) break;
    filled += count;
  }
  return filled;
}

Result<> File::write_all(Bytes bytes) {
  while (!bytes.empty()) {
    const size_t count = TRY(write_some(bytes));
    if (count == 0) return fail(os_error(os_code::DiskFull));
    bytes = bytes.subspan(count);
  }
  return {};
}

Result<> create_dirs(std::string_view path) {
  Result<> created = create_dir(path);
  if (!created && is_not_found(created.error()) && !parent_path(path).empty()) {
    TRY(create_dirs(parent_path(path)));
    created = create_dir(path);
  }
  if (created) return {};
  const Result<FileInfo> found = file_info(path);
  return found && found->is_dir() ? Result<>() : created;
}

Result<std::string> read_file(std::string_view path, size_t max_size) {
  const VolumeUse use = TRY(VolumeUse::enter(path));
  const File file = TRY(File::open(path, File::Mode::Read));
  std::string content(std::min<uint64_t>(TRY(file.size()), max_size), '\0');
  content.resize(TRY(file.read_at(0, mutable_bytes_of(content))));
  return content;
}

Result<> write_file(std::string_view path, std::string_view content) {
  return TRY(File::open(path, File::Mode::Create)).write_all(content);
}

Result<> replace_file(std::string_view path, const std::function<Result<>(File&)>& write) {
  const std::string temporary = fmt::format("{}.tmp", path);
  {
    File file = TRY(File::open(temporary, File::Mode::Create));
    TRY(write(file));
    TRY(file.sync());
  }
  return rename(temporary, path);
}

}  // namespace ruze::platform
