// What a swap asks of the disk. Tests replace it to make any one step fail, or to show a junction
// where the system under test cannot make one. Errors are the system's own. Any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ruze-platform/directory.h"

namespace ruze::app::updater {

class SwapFiles {
 public:
  virtual ~SwapFiles() = default;

  // Of a link or a junction itself, never of what it leads to.
  virtual Result<platform::FileInfo> info(std::string_view path) const;
  virtual Result<std::vector<platform::DirEntry>> list(std::string_view folder) const;
  // The first `max_size` bytes.
  virtual Result<std::string> read(std::string_view path, size_t max_size) const;
  // Creates or empties the file, and returns once `content` is on the disk.
  virtual Result<> write(std::string_view path, std::string_view content) const;
  virtual Result<> create_dirs(std::string_view path) const;
  // Replaces a file that stands at `to`.
  virtual Result<> rename(std::string_view from, std::string_view to) const;
  // Only an empty folder.
  virtual Result<> remove_dir(std::string_view path) const;
};

const SwapFiles& real_swap_files();

}  // namespace ruze::app::updater
