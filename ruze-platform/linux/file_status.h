// What Windows would say about a file. Any thread.
#pragma once

#include "ruze-platform/file.h"

namespace ruze::platform {

// Of `native`, relative to the open folder `folder` (or AT_FDCWD). A name that starts with a dot is
// hidden. A link that is kept and a mount point are reparse points, and a link to a folder is a
// folder as well.
Result<FileInfo> file_info_at(int folder, const char* native, Links links);

// A folder that is neither a link nor a mount point, going by what `Links::Keep` gave.
inline bool is_plain_folder(const FileInfo& info) {
  return info.is_dir() && (info.attributes & attribute::ReparsePoint) == 0;
}

}  // namespace ruze::platform
