#include "app/updater/client/staging.h"

#include <set>

#include "app/updater/client/sha256.h"
#include "ruze-platform/directory.h"
#include "ruze-platform/file.h"
#include "ruze-platform/os_error.h"
#include "ruze-platform/path.h"
#include "ruze-platform/process.h"

namespace ruze::app::updater {
namespace {

// Beside the staged manifest, until it takes that one's place.
constexpr std::string_view LISTED_MANIFEST = "listed.json";

bool is_link(const platform::FileInfo& info) {
  return (info.attributes & platform::attribute::ReparsePoint) != 0;
}

// Made anew and on the disk before it is renamed, or a power cut could leave an empty program.
Result<> write_durably(const std::string& path, std::string_view content,
                       SwapFiles::Kind kind = SwapFiles::Kind::Data) {
  const SwapFiles& files = real_swap_files();
  TRY(files.create_dirs(platform::parent_path(path)));
  return files.write(path, content, kind);
}

// Adds the paths, with slashes, of the staged files below `folder` (empty, or ending in a slash),
// going by what the listing says of each entry.
Result<> list_staged(const Installation& installation, const SwapFiles& files,
                     const std::string& folder, std::set<std::string>& paths) {
  for (const auto& entry : TRY(files.list(installation.staged_file(folder)))) {
    const std::string path = folder + entry.name;
    if (is_link(entry.info)) return fail("{} is a link", path);
    if (!is_member_path(path)) return fail("{} is not a plain file name", path);
    if (entry.info.is_dir()) {
      TRY(list_staged(installation, files, path + '/', paths));
    } else {
      paths.insert(path);
    }
  }
  return {};
}

Result<> check_is_no_link(const SwapFiles& files, const std::string& folder) {
  const Result<platform::FileInfo> info = files.info(folder);
  if (!info && platform::is_not_found(info.error())) return {};
  if (is_link(TRY(info))) return fail("{} is a link", folder);
  return {};
}

Result<> check_release(const Manifest& staged, const Manifest& installed) {
  if (staged.system != installed.system || staged.program != installed.program) {
    return fail("it holds {} for {}", staged.program, staged.system);
  }
  if (!(staged.version > installed.version)) {
    return fail("it holds {}, which is not newer than the installed {}", staged.version.text(),
                installed.version.text());
  }
  if (!staged.files.contains(staged.program)) return fail("it names no {}", staged.program);
  return {};
}

// Read through the file that will move, which nobody can change meanwhile on Windows, and which is
// looked at once it has moved on Linux (swap_files.h).
Result<std::unique_ptr<HeldFile>> check_file(const Installation& installation,
                                             const SwapFiles& files, const std::string& path,
                                             const FileDigest& verified) {
  std::unique_ptr<HeldFile> file = TRY(files.hold(installation.staged_file(path)));
  // Another name would let whoever made it change the file after its check.
  if (file->link_count() > 1) return fail("{} is a hard link", path);
  // One byte more than it should have shows that it has more.
  const std::string content = TRY(file->read(verified.size + 1));
  if (content.size() != verified.size || sha256_hex(content) != verified.sha256) {
    return fail("{} is not the file that was verified", path);
  }
  return file;
}

}  // namespace

Result<> unstage(const Installation& installation) {
  // The manifest first: it is what says that the rest is whole.
  TRY(platform::remove_tree(installation.staged_manifest()));
  return platform::remove_tree(installation.staged());
}

Result<> stage(const Installation& installation, const Package& package) {
  // They are what a cut-off swap is put back from.
  if (platform::exists(installation.replaced())) {
    return fail("the files of the last update are not cleared away yet");
  }
  TRY(check_work_folders(installation));
  TRY(unstage(installation));
  const std::string& program = installation.manifest.program;
  std::map<std::string, FileDigest> digests;
  for (const auto& [path, content] : package.files) {
    const auto kind = path == program ? SwapFiles::Kind::Executable : SwapFiles::Kind::Data;
    TRY(write_durably(installation.staged_file(path), content, kind));
    digests[path] = {content.size(), sha256_hex(content)};
  }
  TRY(write_durably(installation.updater(), package.files.at(program),
                    SwapFiles::Kind::Executable));
  // Under another name until it is whole, as it is what says that the rest is.
  const std::string listed = platform::join_path(installation.staged(), LISTED_MANIFEST);
  TRY(write_durably(listed, with_files(package.manifest, digests)));
  return platform::rename(listed, installation.staged_manifest());
}

bool is_staged(const Installation& installation) {
  return platform::exists(installation.staged_manifest());
}

Result<Manifest> read_staged_manifest(const Installation& installation, const SwapFiles& files) {
  const std::string text = TRY(files.read(installation.staged_manifest(), MAX_MANIFEST_SIZE));
  return with_context(parse_manifest(text), "the staged {} is malformed", MANIFEST_FILE);
}

Result<> list_older_staging(const Installation& installation, const SwapFiles& files) {
  const std::string text = TRY(files.read(installation.staged_manifest(), MAX_MANIFEST_SIZE));
  const Manifest staged =
      TRY(with_context(parse_manifest(text), "the staged {} is malformed", MANIFEST_FILE));
  // A list is what this release's program requires before it starts an updater, so a staging
  // without one has come here from an older release's program, which started this updater without
  // a check. That release would have moved every staged file in as it is: taking them so weakens
  // nothing, and the release, link and name checks still hold.
  if (staged.names_files) return {};
  TRY(check_work_folders(installation, files));
  std::set<std::string> found;
  TRY(list_staged(installation, files, "", found));
  std::map<std::string, FileDigest> digests;
  for (const std::string& path : found) {
    const std::string content =
        TRY(files.read(installation.staged_file(path), MAX_PACKAGE_SIZE + 1));
    if (content.size() > MAX_PACKAGE_SIZE) {
      return fail("{} has more than {} bytes", path, MAX_PACKAGE_SIZE);
    }
    digests[path] = {content.size(), sha256_hex(content)};
  }
  // In place before anything moves, as it is what a swap that is cut off is put back by.
  const std::string listed = platform::join_path(installation.staged(), LISTED_MANIFEST);
  TRY(files.write(listed, with_files(text, digests)));
  return files.rename(listed, installation.staged_manifest());
}

Result<> check_work_folders(const Installation& installation, const SwapFiles& files) {
  for (const std::string& folder : {installation.path(WORK_FOLDER), installation.staged(),
                                    installation.staged_file(), installation.replaced()}) {
    TRY(check_is_no_link(files, folder));
  }
  return {};
}

Result<CheckedRelease> check_staged(const Installation& installation, const SwapFiles& files) {
  TRY(check_work_folders(installation, files));
  CheckedRelease release;
  release.manifest_file = TRY(files.hold(installation.staged_manifest()));
  const std::string text = TRY(release.manifest_file->read(MAX_MANIFEST_SIZE));
  release.manifest =
      TRY(with_context(parse_manifest(text), "the staged {} is malformed", MANIFEST_FILE));
  const Manifest& staged = release.manifest;
  TRY(check_release(staged, installation.manifest));

  std::set<std::string> found;
  TRY(list_staged(installation, files, "", found));
  for (const std::string& path : found) {
    if (!staged.files.contains(path)) return fail("{} was not verified", path);
  }
  for (const auto& [path, verified] : staged.files) {
    if (!found.contains(path)) return fail("{} is missing", path);
    release.files[path] = TRY(check_file(installation, files, path, verified));
  }
  return release;
}

}  // namespace ruze::app::updater
