#include "app/updater/client/swap_files.h"

#include "ruze-platform/file.h"

namespace ruze::app::updater {

Result<platform::FileInfo> SwapFiles::info(std::string_view path) const {
  return platform::file_info(path, platform::Links::Keep);
}

Result<std::vector<platform::DirEntry>> SwapFiles::list(std::string_view folder) const {
  return platform::list_dir(folder);
}

Result<std::string> SwapFiles::read(std::string_view path, size_t max_size) const {
  return platform::read_file(path, max_size);
}

Result<> SwapFiles::create_dirs(std::string_view path) const { return platform::create_dirs(path); }

Result<> SwapFiles::rename(std::string_view from, std::string_view to) const {
  return platform::rename(from, to);
}

Result<> SwapFiles::remove_file(std::string_view path) const { return platform::remove_file(path); }

Result<> SwapFiles::remove_dir(std::string_view path) const { return platform::remove_dir(path); }

const SwapFiles& real_swap_files() {
  static const SwapFiles files;
  return files;
}

}  // namespace ruze::app::updater
