// What Windows would say about a file. Any thread.
#pragma once

#include "ruze-platform/file.h"

namespace ruze::platform {

// Of `native`, relative to the open folder `folder` (or AT_FDCWD). A name that starts with a dot is
// hidden. A link that is kept and a mount point are reparse points, and a link to a folder is a
// folder as well.
Result<FileInfo> file_info_at(int folder, const char* native, Links links);

}  // namespace ruze::platform
