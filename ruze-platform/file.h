// Files and folders. Errors are the system's own, with no text added. The functions may be called
// on any thread; a `File` belongs to one thread at a time, except for its positioned reads.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "ruze-base/bytes.h"
#include "ruze-base/result.h"

namespace ruze::platform {

// An open file. Others may read, write, rename and delete it meanwhile.
class File {
 public:
  enum class Mode {
    Read,    // a regular file that exists
    Create,  // for writing; emptied when it exists
    Append,  // created when missing
  };

  static Result<File> open(std::string_view path, Mode mode);

  File(File&&) noexcept;
  File& operator=(File&&) noexcept;
  ~File();

  Result<uint64_t> size() const;
  // Fills `buffer` from `offset` on and gives the number of bytes: fewer only at the file's end.
  Result<size_t> read_at(uint64_t offset, MutableBytes buffer) const;
  Result<> write_all(Bytes bytes);
  Result<> write_all(std::string_view text) { return write_all(bytes_of(text)); }
  // Waits until what was written is on the disk.
  Result<> sync();

 private:
  struct Native;
  explicit File(std::unique_ptr<Native> native);
  Result<size_t> read_some(uint64_t offset, MutableBytes buffer) const;
  Result<size_t> write_some(Bytes bytes);

  std::unique_ptr<Native> native_;
};

// Windows' file attributes.
namespace attribute {
inline constexpr uint32_t ReadOnly = 0x1;
inline constexpr uint32_t Hidden = 0x2;
inline constexpr uint32_t System = 0x4;
inline constexpr uint32_t Directory = 0x10;
inline constexpr uint32_t Archive = 0x20;
inline constexpr uint32_t ReparsePoint = 0x400;
}  // namespace attribute

struct FileInfo {
  uint64_t size = 0;     // 0 for a folder
  int64_t modified = 0;  // file time
  int64_t created = 0;   // file time
  uint32_t attributes = 0;

  bool is_dir() const { return (attributes & attribute::Directory) != 0; }
};

enum class Links { Follow, Keep };

Result<FileInfo> file_info(std::string_view path, Links links = Links::Follow);
inline bool exists(std::string_view path) { return file_info(path).has_value(); }

Result<> create_dir(std::string_view path);
// Creates the missing folders above as well. A folder that exists is no error.
Result<> create_dirs(std::string_view path);
Result<> remove_file(std::string_view path);
// The folder must be empty.
Result<> remove_dir(std::string_view path);
// Replaces a file that stands at `to`.
Result<> rename(std::string_view from, std::string_view to);

// The file's content, or its first `max_size` bytes. Refused on a volume that is let go, as for its
// removal, which waits for a read under way.
Result<std::string> read_file(std::string_view path, size_t max_size = SIZE_MAX);
Result<> write_file(std::string_view path, std::string_view content);

// Lets `write` fill `path` + ".tmp", flushes that to the disk and moves it over `path`. Whatever
// fails or is cut off, `path` holds either all of its old content or all of the new.
Result<> replace_file(std::string_view path, const std::function<Result<>(File&)>& write);

}  // namespace ruze::platform
