// Opens a release's package, a ZIP archive of an installed copy. It touches no disk, so a package
// that is refused leaves nothing behind. Any thread.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "app/updater/client/formats.h"

namespace ruze::app::updater {

struct Package {
  std::string manifest;                      // its text
  std::map<std::string, std::string> files;  // all the others, by their paths with slashes
};

// Refuses bytes that are not exactly what the feed says of `release` or that the holder of
// `release_key` has not signed, a member that would not stay in its folder, and a package that is
// not that release of the `installed` program or not newer than it: so a signed package of one
// version cannot pass for another, nor an old one be installed again.
Result<Package> open_package(std::string_view bytes, const Release& release,
                             const Manifest& installed, std::string_view release_key);

}  // namespace ruze::app::updater
