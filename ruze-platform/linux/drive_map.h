// Which folder stands behind each drive letter, and how names cross between the two worlds.
//
// By default C: is / and other mounted disks take the next letters. With KRVDUVORO_MOUNTS=DIR the
// drives are the entries DIR/A to DIR/Z, and the shares lie in DIR/unc. Any thread.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "ruze-base/result.h"

namespace ruze::platform {

// The value of KRVDUVORO_MOUNTS.
std::optional<std::string> mounts_folder();

// Looks afresh and gives the folder of every drive. A disk keeps its letter for the whole run.
std::map<char, std::string> read_drive_map();

// The path of DIR/D.`extension`. Such files say more about drive D: that it is "removable", or what
// its "ntfs" image and its "usn" journal are. Fails without KRVDUVORO_MOUNTS.
Result<std::string> drive_side_file(char letter, std::string_view extension);

// A native file name as the program shows it: a backslash becomes U+F05C, and what is not UTF-8
// becomes U+FFFD.
std::string shown_name(std::string_view native_name);
// The same for a relative path, whose slashes become backslashes.
std::string shown_path(std::string_view native_path);

}  // namespace ruze::platform
