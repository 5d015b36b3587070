#include "app/updater/client/swap.h"

#include "app/updater/client/staging.h"
#include "ruze-base/ascii.h"
#include "ruze-platform/os_error.h"
#include "ruze-platform/path.h"

namespace ruze::app::updater {
namespace {

using namespace std::chrono_literals;

// A virus scanner, or the system itself just after a program's end, holds on to a file briefly.
constexpr auto PATIENCE = 3s;
constexpr auto RETRY_PAUSE = 50ms;

// In the staging folder, which goes once the update is done: what is in the replaced folder is
// put back whole.
constexpr std::string_view OLD_PROGRAM_COPY = "old-program";

struct Swap {
  const Installation& installation;
  const SwapFiles& files;
  const platform::Clock& clock;

  bool exists(const std::string& path) const { return files.info(path).has_value(); }

  // Waits a moment while something holds the file.
  Result<> move(const std::string& from, const std::string& to) const {
    TRY(files.create_dirs(platform::parent_path(to)));
    Result<> moved = files.rename(from, to);
    for (auto waited = 0ms; is_in_use(moved) && waited < PATIENCE; waited += RETRY_PAUSE) {
      clock.sleep_for(RETRY_PAUSE);
      moved = files.rename(from, to);
    }
    return moved;
  }

  // A junction or a link to a folder would take a new file elsewhere.
  Result<> check_no_link_above(std::string_view path) const {
    for (size_t end = path.find('/'); end != std::string_view::npos;
         end = path.find('/', end + 1)) {
      const Result<platform::FileInfo> folder = files.info(installation.path(path.substr(0, end)));
      if (folder && (folder->attributes & platform::attribute::ReparsePoint) != 0) {
        return fail("{} of the copy is a link", path.substr(0, end));
      }
    }
    return {};
  }

  // A folder in the way is not moved aside: it may be the user's, and it stops the swap.
  Result<> replace(std::string_view path, const std::string& from) const {
    const std::string target = installation.path(path);
    const Result<platform::FileInfo> old = files.info(target);
    if (old && !old->is_dir()) TRY(move(target, installation.replaced_file(path)));
    return move(from, target);
  }

  // The program is never missing, so that its next start can always put the rest right: a copy
  // of it goes aside, and the new one takes its place in one step. Only a program that runs, of
  // another instance, cannot be replaced so; it is moved aside instead.
  Result<> replace_program(std::string_view path, const std::string& from) const {
    const std::string target = installation.path(path);
    const Result<platform::FileInfo> old = files.info(target);
    if (!old || old->is_dir()) return move(from, target);
    const std::string copy = platform::join_path(installation.staged(), OLD_PROGRAM_COPY);
    const std::string content = TRY(files.read(target, MAX_PACKAGE_SIZE + 1));
    if (content.size() > MAX_PACKAGE_SIZE) {
      return fail("it has more than {} bytes", MAX_PACKAGE_SIZE);
    }
    TRY(files.write(copy, content));
    TRY(move(copy, installation.replaced_file(path)));
    const Result<> replaced = move(from, target);
    if (!is_in_use(replaced)) return replaced;
    TRY(move(target, installation.replaced_file(path)));
    return move(from, target);
  }

  // Goes by what is where, so that it also finishes a swap that was cut off: a file of the release
  // that is no longer staged has been moved in, and what the replaced folder holds was moved aside.
  Result<> roll_back(const Manifest& staged) const {
    Result<> outcome;
    const auto keep_first_failure = [&](Result<> step) {
      if (!step && outcome) outcome = std::move(step);
    };
    for (const auto& [path, digest] : staged.files) {
      const std::string target = installation.path(path), from = installation.staged_file(path);
      if (!exists(from) && exists(target)) keep_first_failure(move(target, from));
    }
    std::vector<std::string> old;
    keep_first_failure(list_files(installation.replaced(), "", old));
    for (const std::string& path : old) {
      keep_first_failure(move(installation.replaced_file(path), installation.path(path)));
    }
    // The folders made for new files, and the replaced folder once it is empty.
    for (const auto& [path, digest] : staged.files) remove_empty_folders_above(path);
    if (outcome) outcome = remove_folders(installation.replaced());
    return outcome;
  }

  Result<> list_files(const std::string& root, const std::string& folder,
                      std::vector<std::string>& paths) const {
    for (const auto& entry : TRY(files.list(platform::join_path(root, folder)))) {
      if (entry.contents) {
        TRY(list_files(root, folder + entry.name + '/', paths));
      } else {
        paths.push_back(folder + entry.name);
      }
    }
    return {};
  }

  // Up to the first that is not empty.
  void remove_empty_folders_above(std::string_view path) const {
    for (size_t end = path.rfind('/'); end != std::string_view::npos && end > 0;
         end = path.rfind('/', end - 1)) {
      if (!files.remove_dir(installation.path(path.substr(0, end)))) return;
    }
  }

  // Fails when a file is left in them.
  Result<> remove_folders(const std::string& folder) const {
    if (!exists(folder)) return {};
    for (const auto& entry : TRY(files.list(folder))) {
      TRY(remove_folders(platform::join_path(folder, entry.name)));
    }
    return files.remove_dir(folder);
  }

  static bool is_in_use(const Result<>& moved) {
    return !moved && (moved.error().os_code() == platform::os_code::AccessDenied ||
                      moved.error().os_code() == platform::os_code::SharingViolation);
  }
};

}  // namespace

Result<> swap_in(const Installation& installation, const SwapFiles& files,
                 const platform::Clock& clock) {
  const Swap swap{installation, files, clock};
  if (swap.exists(installation.replaced())) {
    // An older release's program, back in place after its staging's swap was cut off, does not
    // put the old files back, and stages again without a list: they are put back first.
    const Manifest staged = TRY(
        with_context(read_staged_manifest(installation, files), "the staged release is refused"));
    if (staged.names_files) return fail("the files of the last update are not cleared away yet");
    TRY(with_context(swap.roll_back(Manifest{}), "cannot put back the files of the last update"));
  }
  // What an older release's program staged has no list yet (staging.h).
  const auto check = [&]() -> Result<Manifest> {
    TRY(list_older_staging(installation, files));
    return check_staged(installation, files);
  };
  const Manifest staged = TRY(with_context(check(), "the staged release is refused"));
  for (const auto& [path, digest] : staged.files) TRY(swap.check_no_link_above(path));
  // The new program comes after everything that it may need.
  const auto replace = [&](std::string_view path, const std::string& from) -> Result<> {
    Result<> replaced = with_context(
        path == staged.program ? swap.replace_program(path, from) : swap.replace(path, from),
        "cannot replace {}", path);
    if (!replaced) (void)swap.roll_back(staged);
    return replaced;
  };
  for (const auto& [path, digest] : staged.files) {
    if (path != staged.program) TRY(replace(path, installation.staged_file(path)));
  }
  TRY(replace(staged.program, installation.staged_file(staged.program)));
  return replace(MANIFEST_FILE, installation.staged_manifest());
}

Result<> recover_swap(std::string_view folder, std::string_view program, const SwapFiles& files,
                      const platform::Clock& clock) {
  // Its paths depend on the folder alone, while the installed manifest may be the one moved aside.
  Installation installation{std::string(folder), {}};
  if (!platform::exists(installation.replaced()) || !is_staged(installation)) return {};
  const platform::FileLock lock = TRY(installation.lock());
  if (!is_staged(installation)) return {};
  installation.manifest = TRY(read_staged_manifest(installation, files));
  if (!ascii::equals_ignoring_case(installation.manifest.program, program)) return {};
  return Swap{installation, files, clock}.roll_back(installation.manifest);
}

}  // namespace ruze::app::updater
