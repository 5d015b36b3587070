// Reads the native names in a folder. One thread at a time.
#pragma once

#include <dirent.h>

#include <memory>
#include <string>
#include <string_view>

#include "ruze-platform/linux/file_status.h"
#include "ruze-platform/os_error.h"

namespace ruze::platform {

class FolderReader {
 public:
  static Result<FolderReader> open(const std::string& native) {
    FolderReader reader;
    reader.stream_.reset(opendir(native.c_str()));
    if (!reader.stream_) return fail(last_os_error());
    return reader;
  }

  int descriptor() const { return dirfd(stream_.get()); }

  // The next entry other than "." and "..", valid until the next call. Null at the end.
  const dirent* next() {
    while (const dirent* entry = readdir(stream_.get())) {
      const std::string_view name = entry->d_name;
      if (name != "." && name != "..") return entry;
    }
    return nullptr;
  }

  // Whether a walk goes into it. Cheaper than asking about every entry.
  bool is_subfolder(const dirent& entry) const {
    if (entry.d_type != DT_DIR && entry.d_type != DT_UNKNOWN) return false;
    const Result<FileInfo> info = file_info_at(descriptor(), entry.d_name, Links::Keep);
    return info && is_plain_folder(*info);
  }

 private:
  struct Close {
    void operator()(DIR* stream) const { closedir(stream); }
  };
  std::unique_ptr<DIR, Close> stream_;
};

// Unlike `join_path`, this takes a backslash for an ordinary character.
inline std::string join_native(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (!path.empty() && !path.ends_with('/')) path += '/';
  return path.append(name);
}

}  // namespace ruze::platform
