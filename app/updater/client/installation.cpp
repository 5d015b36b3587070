#include "app/updater/client/installation.h"

#include "ruze-base/ascii.h"
#include "ruze-base/strings.h"
#include "ruze-platform/file.h"
#include "ruze-platform/os_error.h"
#include "ruze-platform/path.h"

namespace ruze::app::updater {
namespace {

using platform::parent_path;

Result<Installation> read_installation(std::string_view folder) {
  const std::string path = platform::join_path(folder, MANIFEST_FILE);
  const std::string text = TRY(with_context(platform::read_file(path), "cannot read {}", path));
  Manifest manifest = TRY(with_context(parse_manifest(text), "{} is malformed", path));
  return Installation{std::string(folder), std::move(manifest)};
}

}  // namespace

Result<std::optional<Installation>> Installation::around(std::string_view executable) {
  Result<Installation> found = read_installation(parent_path(executable));
  if (!found && platform::is_not_found(found.error())) return std::nullopt;
  if (!found) return fail(found.error());
  if (!ascii::equals_ignoring_case(platform::file_name(executable), found->manifest.program)) {
    return std::nullopt;
  }
  return std::move(*found);
}

Result<Installation> Installation::around_updater(std::string_view executable) {
  Installation found = TRY(read_installation(parent_path(parent_path(parent_path(executable)))));
  if (!ascii::equals_ignoring_case(executable, found.updater())) {
    return fail("{} is not a staged updater", executable);
  }
  return found;
}

std::string Installation::path(std::string_view relative) const {
  std::string path = folder;
  for (const std::string_view name : split(relative, '/')) {
    if (!name.empty()) path = platform::join_path(path, name);
  }
  return path;
}

std::string Installation::work_path(std::string_view relative) const {
  return path(fmt::format("{}/{}", WORK_FOLDER, relative));
}

std::string Installation::staged_file(std::string_view relative) const {
  return work_path(fmt::format("staged/files/{}", relative));
}

std::string Installation::replaced_file(std::string_view relative) const {
  return work_path(fmt::format("replaced/{}", relative));
}

std::string Installation::discarded(std::string_view name) const {
  return work_path(fmt::format("discarded/{}", name));
}

Result<platform::FileLock> Installation::lock() const {
  const std::string work_folder = path(WORK_FOLDER);
  TRY(with_context(platform::create_dirs(work_folder), "cannot write to {}", folder));
  // The lock would be made wherever a link leads.
  const platform::FileInfo work = TRY(platform::file_info(work_folder, platform::Links::Keep));
  if ((work.attributes & platform::attribute::ReparsePoint) != 0) {
    return fail("{} is a link", work_folder);
  }
  auto lock = platform::FileLock::acquire(work_path("lock"));
  if (!lock && lock.error().os_code() == platform::os_code::SharingViolation) {
    return fail("another process is updating this copy");
  }
  return with_context(std::move(lock), "cannot write to {}", folder);
}

}  // namespace ruze::app::updater
