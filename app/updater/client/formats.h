// The two files that describe releases. scripts/make-release.py writes both, and installed
// copies of every age read them: add keys if need be, but change none. Any thread.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/updater/client/semantic_version.h"

namespace ruze::app::updater {

// The list of a feed, beside the packages that it names:
//   {"releases": [{"version": "0.3.0", "system": "windows", "file": "a.zip", "size": 1234,
//                  "sha256": "...", "signature": "...", "notes": "Markdown, optional"}]}
// The signature is the maker's, of all the package's bytes (signature.h). Nothing else of the feed
// is signed: the package's own manifest names its version.
inline constexpr std::string_view FEED_FILE = "releases.json";

// In every package, and so beside the program of every installed copy:
//   {"version": "0.3.0", "system": "windows", "program": "krv-duvoro.exe",
//    "files": {"krv-duvoro.exe": {"size": 1234, "sha256": "..."}, ...}}
// A copy writes "files" itself when it stages a verified package, in place of any that the package
// has: it names every other file of the package, as it was verified. Copies older than that write
// the package's manifest as it is.
inline constexpr std::string_view MANIFEST_FILE = "release.json";
inline constexpr uint64_t MAX_MANIFEST_SIZE = 4 << 20;

// A package is checked and unpacked in memory, so this bounds both its size and its content's.
inline constexpr uint64_t MAX_PACKAGE_SIZE = 512 << 20;

struct Release {
  SemanticVersion version;
  std::string file;
  uint64_t size = 0;
  std::string sha256;     // in lower case
  std::string signature;  // in lower case; empty when the feed gives none
  std::string notes;
};

struct FileDigest {
  uint64_t size = 0;
  std::string sha256;  // in lower case

  bool operator==(const FileDigest&) const = default;
};

struct Manifest {
  SemanticVersion version;
  std::string system;
  std::string program;
  std::map<std::string, FileDigest> files;  // by their paths with slashes
  bool names_files = false;                 // whether it has "files", even an empty one
};

// The releases for `system`, in the feed's order.
Result<std::vector<Release>> parse_feed(std::string_view text, std::string_view system);
Result<Manifest> parse_manifest(std::string_view text);
// `manifest` with `files` in place of its own.
std::string with_files(std::string_view manifest, const std::map<std::string, FileDigest>& files);

// Whether `name`, joined to a folder, means an ordinary file right inside it and no other, on
// either system.
bool is_plain_name(std::string_view name);
// Whether a path with slashes names a file of a copy, which the updater's own folder is not.
bool is_member_path(std::string_view path);

}  // namespace ruze::app::updater
