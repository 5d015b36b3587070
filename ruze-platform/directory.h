// Listing folders. Errors are the system's own, with no text added; on a volume that is let go, as
// for its removal, what would open a handle on it fails with `os_code::DeviceRemoved`. Any thread.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ruze-base/result.h"
#include "ruze-platform/file.h"

namespace ruze::platform {

struct DirEntry;

// Where a folder is, in the system's own spelling. Unlike a path in UTF-8 it also reaches a folder
// whose name is not valid Unicode. It keeps nothing open.
class Folder {
 public:
  static Result<Folder> at(std::string_view path);

  // Hands each entry but "." and ".." to `visit`, in the system's order, until that answers false.
  // Fails only when the listing cannot be opened: a later error just ends it.
  Result<> list(const std::function<bool(DirEntry&&)>& visit) const;

  // Whether names that differ in letter case alone name one file here. Every folder of Windows
  // does, unless it was made to tell them apart; on Linux only a folder with case folding and the
  // file systems of Windows do. Fails when the folder cannot be opened.
  Result<bool> ignores_case() const;

  // The drive that it lies on, upper case; 0 for a share.
  char volume() const { return volume_; }

  // For this layer's own calls.
  const std::string& native() const { return native_; }

 private:
  Folder(std::string native, char volume) : native_(std::move(native)), volume_(volume) {}

  std::string native_;  // on Windows, the bytes of the UTF-16 path
  char volume_;
};

struct DirEntry {
  std::string name;  // with U+FFFD for what is not valid Unicode
  FileInfo info;     // of a link itself, not of its target
  // The way into a folder. None for a file and for a name surrogate: a junction, a mount point or
  // a link to a folder.
  std::optional<Folder> contents;
};

Result<std::vector<DirEntry>> list_dir(std::string_view path);

// What the listing of its folder would say about `path`, even while the file is locked.
Result<DirEntry> examine(std::string_view path);

// `path` with each short 8.3 name in it replaced by the long name of that file or folder. Fails as
// the system does when some part of it does not exist.
Result<std::string> long_path(std::string_view path);

// Removes a file, or a folder with all that it holds. Of a link only the link goes. What does not
// exist is no error.
Result<> remove_tree(std::string_view path);

}  // namespace ruze::platform
