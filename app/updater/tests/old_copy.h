// A copy of 0.2.0 with a file of the user's, and 0.3.0 staged beside it, for the tests of the
// swap.
#pragma once

#include <map>
#include <string>

#include "app/updater/client/staging.h"
#include "app/updater/tests/site.h"
#include "ruze-platform/directory.h"
#include "ruze-platform/file.h"
#include "ruze-platform/path.h"
#include "tests/support/expect.h"

namespace ruze::app::updater {

using Snapshot = std::map<std::string, std::string>;

inline constexpr std::string_view OLD_MANIFEST =
    R"({"version":"0.2.0","system":"test","program":"a.exe"})";
inline constexpr std::string_view NEW_MANIFEST =
    R"({"version":"0.3.0","system":"test","program":"a.exe"})";

inline Package new_release() {
  return {.manifest = std::string(NEW_MANIFEST),
          .files = {{"a.exe", "new a.exe"},
                    {"b.txt", "new b.txt"},
                    {"sub/c.txt", "new sub/c.txt"},
                    {"new/deeper/d.txt", "new d.txt"}}};
}

// Every file and folder below `folder` but the updater's own, by its path with slashes; a folder's
// content is "/".
inline void take_snapshot(const std::string& folder, const std::string& prefix,
                          Snapshot& snapshot) {
  for (const auto& entry : test::ok(platform::list_dir(folder))) {
    const std::string path = platform::join_path(folder, entry.name);
    if (entry.name == WORK_FOLDER) continue;
    if (entry.info.is_dir()) {
      snapshot[prefix + entry.name] = "/";
      take_snapshot(path, prefix + entry.name + '/', snapshot);
    } else {
      snapshot[prefix + entry.name] = test::ok(platform::read_file(path));
    }
  }
}

// How the release came to be staged: by this code, or by an older copy, which writes the package's
// manifest as it is.
enum class StagedBy { ThisCopy, OlderCopy };

struct OldCopy : Site {
  explicit OldCopy(StagedBy staged_by = StagedBy::ThisCopy) {
    for (const std::string_view name : {"a.exe", "b.txt", R"(sub\c.txt)", "settings.json"}) {
      dir.write(fmt::format(R"(copy\{})", name), fmt::format("old {}", name));
    }
    if (staged_by == StagedBy::ThisCopy) {
      test::ok(stage(installation, new_release()));
    } else {
      stage_as_older_copy();
    }
  }

  // As an older copy stages: the package's manifest as it is, and over whatever the last swap left.
  void stage_as_older_copy() const {
    test::ok(unstage(installation));
    const Package package = new_release();
    for (const auto& [path, content] : package.files) {
      test::ok(platform::create_dirs(platform::parent_path(installation.staged_file(path))));
      test::ok(platform::write_file(installation.staged_file(path), content));
    }
    test::ok(platform::write_file(installation.updater(), package.files.at("a.exe")));
    test::ok(platform::write_file(installation.staged_manifest(), package.manifest));
  }

  Snapshot snapshot() const {
    Snapshot files;
    take_snapshot(dir / "copy", "", files);
    return files;
  }

  Installation installation = test::ok(Installation::around(dir / R"(copy\a.exe)")).value();
};

inline const Snapshot OLD_FILES = {{"a.exe", "old a.exe"},
                                   {"b.txt", "old b.txt"},
                                   {"release.json", std::string(OLD_MANIFEST)},
                                   {"settings.json", "old settings.json"},
                                   {"sub", "/"},
                                   {"sub/c.txt", "old sub\\c.txt"}};

// The copy's files, with the manifest as the version that it names.
inline Snapshot release_of(Snapshot files) {
  files["release.json"] = test::ok(parse_manifest(files["release.json"])).version.text();
  return files;
}

// What the copy holds once the new release is in: the user's file stays.
inline const Snapshot NEW_RELEASE = {{"a.exe", "new a.exe"},
                                     {"b.txt", "new b.txt"},
                                     {"new", "/"},
                                     {"new/deeper", "/"},
                                     {"new/deeper/d.txt", "new d.txt"},
                                     {"release.json", "0.3.0"},
                                     {"settings.json", "old settings.json"},
                                     {"sub", "/"},
                                     {"sub/c.txt", "new sub/c.txt"}};

}  // namespace ruze::app::updater
