// The device of drive D is the image D.ntfs, its journal the file D.usn, and its file ids are the
// inodes of the folder D: an ntfs-3g mount has the record numbers as inodes.
#include "ruze-platform/volume_device.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <unordered_map>
#include <vector>

#include "ruze-platform/linux/drive_map.h"
#include "ruze-platform/linux/file_status.h"
#include "ruze-platform/linux/folder_reader.h"
#include "ruze-platform/linux/journal_file.h"
#include "ruze-platform/path.h"
#include "ruze-platform/volume_hold.h"

namespace ruze::platform {
namespace {

constexpr uint64_t RECORD_NUMBER_MASK = 0xFFFF'FFFF'FFFF;

// Linux opens no file by its inode, so this remembers where each was when the tree was last listed.
class InodeFinder {
 public:
  struct Found {
    std::string relative;
    nlink_t link_count;
  };

  explicit InodeFinder(std::string root) : root_(std::move(root)) {}

  std::string native(const Found& found) const { return join_native(root_, found.relative); }

  // From now on an inode that the last listing lacks may be new rather than gone.
  void expect_new_files() { complete_ = false; }

  Result<Found> find(uint64_t inode) {
    if (auto found = recall(inode)) return *found;
    if (!complete_ || paths_.contains(inode)) list_tree();
    if (auto found = recall(inode)) return *found;
    return fail(os_error(os_code::InvalidParameter));
  }

 private:
  std::optional<Found> recall(uint64_t inode) const {
    const auto known = paths_.find(inode);
    struct stat status{};
    if (known == paths_.end() || lstat(join_native(root_, known->second).c_str(), &status) != 0 ||
        status.st_ino != inode) {
      return std::nullopt;
    }
    return Found{known->second, S_ISDIR(status.st_mode) ? 1 : status.st_nlink};
  }

  void list_tree() {
    paths_.clear();
    complete_ = true;
    for (std::vector<std::string> folders = {""}; !folders.empty();) {
      const std::string folder = std::move(folders.back());
      folders.pop_back();
      Result<FolderReader> reader = FolderReader::open(join_native(root_, folder));
      while (const dirent* entry = reader ? reader->next() : nullptr) {
        const std::string& path = paths_[entry->d_ino] = join_native(folder, entry->d_name);
        if (reader->is_subfolder(*entry)) folders.push_back(path);
      }
    }
  }

  std::string root_;
  std::unordered_map<uint64_t, std::string> paths_;
  bool complete_ = false;
};

// Leaves `value` alone where the folder is no ntfs-3g mount.
template <class Number>
void read_ntfs_field(const std::string& native, const char* name, Number& value) {
  Number read{};
  if (lgetxattr(native.c_str(), name, &read, sizeof read) == sizeof read) value = read;
}

class ImageDevice : public VolumeDevice {
 public:
  ImageDevice(File image, std::string journal, std::string folder)
      : image_(std::move(image)), journal_(std::move(journal)), inodes_(std::move(folder)) {}

  Result<size_t> read_at(uint64_t offset, MutableBytes buffer) override {
    return image_.read_at(offset, buffer);
  }

  Result<size_t> query_journal(MutableBytes reply) override {
    return journal_file::query(journal_, reply);
  }

  Result<> create_journal(uint64_t /*maximum_size*/, uint64_t /*allocation_delta*/) override {
    return journal_file::create(journal_);
  }

  Result<size_t> read_journal(uint64_t journal_id, int64_t start_usn, MutableBytes reply) override {
    inodes_.expect_new_files();
    return journal_file::read(journal_, journal_id, start_usn, reply);
  }

  Result<FileState> file_state(uint64_t file_reference) override {
    const InodeFinder::Found found = TRY(inodes_.find(file_reference & RECORD_NUMBER_MASK));
    const std::string native = inodes_.native(found);
    FileInfo info = TRY(file_info_at(AT_FDCWD, native.c_str(), Links::Keep));
    read_ntfs_field(native, "system.ntfs_crtime", info.created);
    read_ntfs_field(native, "system.ntfs_attrib", info.attributes);
    return FileState{info, static_cast<uint32_t>(found.link_count)};
  }

  Result<std::string> file_path(uint64_t file_reference) override {
    const InodeFinder::Found found = TRY(inodes_.find(file_reference & RECORD_NUMBER_MASK));
    return '\\' + shown_path(found.relative);
  }

 private:
  File image_;
  std::string journal_;
  InodeFinder inodes_;
};

}  // namespace

Result<std::unique_ptr<VolumeDevice>> open_volume_device(char letter, VolumeAccess /*access*/) {
  VolumeUse use = TRY(VolumeUse::enter(letter));
  const std::string image_path = TRY(drive_side_file(letter, "ntfs"));
  std::string journal = TRY(drive_side_file(letter, "usn"));
  std::string folder = TRY(native_path(fmt::format("{}:\\", letter)));
  File image = TRY(File::open(image_path, File::Mode::Read));
  return hold_device(
      letter,
      std::make_unique<ImageDevice>(std::move(image), std::move(journal), std::move(folder)),
      nullptr, std::move(use));
}

}  // namespace ruze::platform
