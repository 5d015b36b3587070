#include "ruze-platform/linux/drive_map.h"

#include <mntent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "ruze-base/guarded.h"
#include "ruze-base/strings.h"
#include "ruze-base/utf.h"
#include "ruze-platform/environment.h"
#include "ruze-platform/os_error.h"
#include "ruze-platform/path.h"

namespace ruze::platform {
namespace {

using DriveMap = std::map<char, std::string>;

constexpr std::string_view SHOWN_BACKSLASH = "\uF05C";

bool is_folder(const std::string& native) {
  struct stat status{};
  return stat(native.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Where the real disks are mounted, each once: no pseudo file systems and no package images.
std::vector<std::string> mounted_disks() {
  std::vector<std::string> folders;
  const std::unique_ptr<FILE, int (*)(FILE*)> table(setmntent("/proc/self/mounts", "re"),
                                                    endmntent);
  std::set<std::string, std::less<>> devices;
  mntent entry{};
  char buffer[8192];
  while (table && getmntent_r(table.get(), &entry, buffer, sizeof buffer)) {
    const std::string_view device = entry.mnt_fsname, type = entry.mnt_type;
    // The subvolumes of one btrfs device are different trees.
    const bool is_new = devices.emplace(device).second || type == "btrfs";
    if (device.starts_with("/dev/") && type != "squashfs" && is_new && is_folder(entry.mnt_dir)) {
      folders.emplace_back(entry.mnt_dir);
    }
  }
  return folders;
}

// Gives letters to the disks that have none yet, and returns the drives that are mounted now.
DriveMap assign_letters(DriveMap& assigned) {
  DriveMap present = {{'C', "/"}};
  assigned.insert(*present.begin());
  for (const std::string& folder : mounted_disks()) {
    const auto known = std::ranges::find(assigned, folder, &DriveMap::value_type::second);
    const char letter = known != assigned.end() ? known->first : assigned.rbegin()->first + 1;
    if (letter <= 'Z') present[letter] = assigned[letter] = folder;
  }
  return present;
}

// Never destroyed: threads may still map paths while the process ends.
Guarded<DriveMap>& assigned_letters() {
  static auto* const letters = [] {
    DriveMap assigned;
    assign_letters(assigned);
    return new Guarded<DriveMap>(std::move(assigned));
  }();
  return *letters;
}

Result<std::string> drive_folder(char letter) {
  if (const auto mounts = mounts_folder()) return fmt::format("{}/{}", *mounts, letter);
  const auto assigned = assigned_letters().lock();
  const auto found = assigned->find(letter);
  if (found == assigned->end()) return fail(os_error(os_code::PathNotFound));
  return found->second;
}

// Appends the names of a Windows path. As on Windows, ".." stops at the root.
std::string append_names(std::string native, std::string rest) {
  std::ranges::replace(rest, '/', '\\');
  std::vector<std::string_view> names;
  for (const std::string_view name : split(rest, '\\')) {
    if (name == "..") {
      if (!names.empty()) names.pop_back();
    } else if (!name.empty() && name != ".") {
      names.push_back(name);
    }
  }
  if (names.empty()) return native;
  if (!native.ends_with('/')) native += '/';
  return native + replace_all(join(names, "/"), SHOWN_BACKSLASH, "\\");
}

Result<std::string> native_share_path(std::string_view path) {
  const auto mounts = mounts_folder();
  const size_t server_end = path.find('\\', 2);
  if (!mounts || server_end == std::string_view::npos) return fail(os_error(os_code::BadNetPath));
  const std::string_view share = path.substr(0, path.find('\\', server_end + 1));
  std::string folder = append_names(*mounts + "/unc", std::string(share));
  if (!is_folder(folder)) return fail(os_error(os_code::BadNetPath));
  return append_names(std::move(folder), std::string(path.substr(share.size())));
}

}  // namespace

std::optional<std::string> mounts_folder() { return environment_variable("KRVDUVORO_MOUNTS"); }

DriveMap read_drive_map() {
  if (!mounts_folder()) return assign_letters(*assigned_letters().lock());
  DriveMap drives;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    if (const auto folder = drive_folder(letter); is_folder(*folder)) drives[letter] = *folder;
  }
  return drives;
}

Result<std::string> drive_side_file(char letter, std::string_view extension) {
  const auto mounts = mounts_folder();
  if (!mounts) return fail(os_error(os_code::NotSupported));
  return fmt::format("{}/{}.{}", *mounts, letter, extension);
}

std::string shown_name(std::string_view native_name) {
  const auto is_plain = [](char byte) { return ascii::is_ascii(byte) && byte != '\\'; };
  if (std::ranges::all_of(native_name, is_plain)) return std::string(native_name);
  return replace_all(utf8_lossy(native_name), "\\", SHOWN_BACKSLASH);
}

std::string shown_path(std::string_view native_path) {
  std::string path = shown_name(native_path);
  std::ranges::replace(path, '/', '\\');
  return path;
}

Result<std::string> native_path(std::string_view path) {
  if (path.contains('\0')) return fail_on_nul();
  if (is_unc_path(path)) return native_share_path(path);
  if (!has_drive_letter(path)) return std::string(path);
  std::string folder = TRY(drive_folder(ascii::to_upper(path[0])));
  return append_names(std::move(folder), std::string(path.substr(2)));
}

std::string program_path(std::string_view native) {
  // The innermost drive that holds the path; drives may also be links to their folders.
  std::string path(native);
  size_t longest = 0;
  for (const auto& [letter, folder] : read_drive_map()) {
    const std::unique_ptr<char, void (*)(void*)> real(realpath(folder.c_str(), nullptr), free);
    for (const std::string_view root : {folder.c_str(), real ? real.get() : folder.c_str()}) {
      const std::string prefix = fmt::format("{}/", strip_trailing(root, "/"));
      if (prefix.size() <= longest || !fmt::format("{}/", native).starts_with(prefix)) continue;
      longest = prefix.size();
      const std::string rest = shown_path(native.substr(std::min(longest, native.size())));
      path = fmt::format("{}:\\{}", letter, rest);
    }
  }
  return path;
}

}  // namespace ruze::platform
