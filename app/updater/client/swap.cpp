#include "app/updater/client/swap.h"

#include <functional>

#include "app/updater/client/sha256.h"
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

bool is_in_use(const Result<>& moved) {
  return !moved && (moved.error().os_code() == platform::os_code::AccessDenied ||
                    moved.error().os_code() == platform::os_code::SharingViolation);
}

struct Swap {
  const Installation& installation;
  const SwapFiles& files;
  const platform::Clock& clock;

  bool exists(const std::string& path) const { return files.info(path).has_value(); }

  // Waits a moment while something holds the file.
  Result<> patiently(const std::function<Result<>()>& step) const {
    Result<> done = step();
    for (auto waited = 0ms; is_in_use(done) && waited < PATIENCE; waited += RETRY_PAUSE) {
      clock.sleep_for(RETRY_PAUSE);
      done = step();
    }
    return done;
  }

  Result<> move(const std::string& from, const std::string& to) const {
    TRY(files.create_dirs(platform::parent_path(to)));
    return patiently([&] { return files.rename(from, to); });
  }

  Result<> move(HeldFile& file, const std::string& to) const {
    TRY(files.create_dirs(platform::parent_path(to)));
    return patiently([&] { return file.move_to(to); });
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
  Result<> set_aside(std::string_view path) const {
    const std::string target = installation.path(path);
    const Result<platform::FileInfo> old = files.info(target);
    if (old && !old->is_dir()) TRY(move(target, installation.replaced_file(path)));
    return {};
  }

  Result<> replace(std::string_view path, HeldFile& from) const {
    TRY(set_aside(path));
    return move(from, installation.path(path));
  }

  // The program is never missing, so that its next start can always put the rest right: the old
  // one gets a second name aside, and the new one takes its place in one step. Only a program that
  // runs, of another instance, cannot be replaced so; its name is moved out of the way instead, as
  // it may be, and the name aside is what comes back if need be.
  Result<> replace_program(std::string_view path, HeldFile& from) const {
    const std::string target = installation.path(path), aside = installation.replaced_file(path);
    const Result<platform::FileInfo> old = files.info(target);
    if (!old || old->is_dir()) return move(from, target);
    TRY(files.create_dirs(platform::parent_path(aside)));
    TRY(files.keep(target, aside));
    const Result<> replaced = move(from, target);
    if (!is_in_use(replaced)) return replaced;
    const std::string discarded = TRY(free_discarded_name(path));
    TRY(move(target, discarded));
    return move(from, target);
  }

  // The installed release's files that the new one lacks, which would otherwise stay as a mix: a
  // program's folder is searched for its libraries first. What no release named is the user's.
  Result<> set_aside_dropped(const Manifest& staged) const {
    for (const auto& [path, digest] : installation.manifest.files) {
      if (staged.files.contains(path) || path == MANIFEST_FILE) continue;
      TRY(check_no_link_above(path));
      TRY(with_context(set_aside(path), "cannot move {} aside", path));
      remove_empty_folders_above(path);
    }
    return {};
  }

  Result<> move_in(CheckedRelease release) const {
    const Manifest& staged = release.manifest;
    TRY(set_aside_dropped(staged));
    // The new program comes after everything that it may need.
    for (auto& [path, file] : release.files) {
      if (path != staged.program) {
        TRY(with_context(replace(path, *file), "cannot replace {}", path));
      }
    }
    TRY(with_context(replace_program(staged.program, *release.files.at(staged.program)),
                     "cannot replace {}", staged.program));
    return with_context(replace(MANIFEST_FILE, *release.manifest_file), "cannot replace {}",
                        MANIFEST_FILE);
  }

  // Whether the new program has moved in, after every other file: it is no longer staged, and the
  // program in place is the one that `staged` names (which an old one of the same bytes also is).
  bool is_past_its_program(const Manifest& staged) const {
    const std::string& name = installation.manifest.program;
    const auto listed = staged.files.find(name);
    if (listed == staged.files.end() || exists(installation.staged_file(name))) return false;
    const Result<std::string> program = files.read(installation.program(), MAX_PACKAGE_SIZE + 1);
    return program && FileDigest{program->size(), sha256_hex(*program)} == listed->second;
  }

  // What is left of a swap whose new program is in place.
  Result<> finish(const Manifest& staged) const {
    std::unique_ptr<HeldFile> manifest = TRY(files.hold(installation.staged_manifest()));
    const std::string text = TRY(manifest->read(MAX_MANIFEST_SIZE));
    if (TRY(parse_manifest(text)).version <=> staged.version != 0) {
      return fail("the staged {} changed", MANIFEST_FILE);
    }
    return with_context(replace(MANIFEST_FILE, *manifest), "cannot replace {}", MANIFEST_FILE);
  }

  // The old program comes back first, in one replacing step, so that from then on the next start
  // is the old program's, which puts back the rest. An old program still in place needs nothing:
  // what is aside is its second name or its copy. That name cannot go while the program runs, as
  // Windows keeps a running program's file, but it can be renamed out of the way.
  Result<> put_back_program() const {
    const std::string& name = installation.manifest.program;
    const std::string target = installation.program(), aside = installation.replaced_file(name);
    const Result<platform::FileInfo> put_aside = files.info(aside);
    if (!put_aside) return {};
    // Whoever put a link there did not put the program there.
    if ((put_aside->attributes & platform::attribute::ReparsePoint) != 0) {
      return fail("{} of the files put aside is a link", name);
    }
    if (!TRY(is_same_program(target, aside))) return move(aside, target);
    const Result<> removed = files.remove_file(aside);
    if (!is_in_use(removed)) return removed;
    const std::string discarded = TRY(free_discarded_name(name));
    return move(aside, discarded);
  }

  // The new program goes back to the staging folder by a copy of the staged updater, which is the
  // same program, so that the release is staged whole again.
  Result<> restage_program(const Manifest& staged) const {
    const std::string& name = installation.manifest.program;
    const std::string staged_program = installation.staged_file(name);
    if (!staged.files.contains(name) || exists(staged_program) || !exists(installation.updater())) {
      return {};
    }
    TRY(files.create_dirs(platform::parent_path(staged_program)));
    return files.copy(installation.updater(), staged_program);
  }

  Result<bool> is_same_program(const std::string& program, const std::string& aside) const {
    const Result<std::string> in_place = files.read(program, MAX_PACKAGE_SIZE + 1);
    if (!in_place) return false;
    return *in_place == TRY(files.read(aside, MAX_PACKAGE_SIZE + 1));
  }

  Result<std::string> free_discarded_name(std::string_view name) const {
    for (int number = 1;; ++number) {
      std::string path = installation.discarded(fmt::format("{}-{}", number, name));
      if (!exists(path)) return path;
    }
  }

  // Goes by what is where, so that it also finishes a swap, or a putting back, that was cut off:
  // a file of the release that is no longer staged has been moved in, and what the replaced folder
  // holds was moved aside. Stops at the first failure, so that no new file is lost: the next start
  // goes on from there.
  Result<> roll_back(const Manifest& staged) const {
    TRY(check_work_folders(installation, files));
    TRY(put_back_program());
    TRY(restage_program(staged));
    for (const auto& [path, digest] : staged.files) {
      const std::string target = installation.path(path), from = installation.staged_file(path);
      if (path != installation.manifest.program && !exists(from) && exists(target)) {
        TRY(move(target, from));
      }
    }
    std::vector<std::string> old;
    TRY(list_files(installation.replaced(), "", old));
    for (const std::string& path : old) {
      TRY(move(installation.replaced_file(path), installation.path(path)));
    }
    // The folders made for new files, and the replaced folder once it is empty.
    for (const auto& [path, digest] : staged.files) remove_empty_folders_above(path);
    return remove_folders(installation.replaced());
  }

  // Of a link only the link itself: whoever put it there did not put a file of the copy there.
  Result<> list_files(const std::string& root, const std::string& folder,
                      std::vector<std::string>& paths) const {
    if (!exists(root)) return {};
    for (const auto& entry : TRY(files.list(platform::join_path(root, folder)))) {
      if ((entry.info.attributes & platform::attribute::ReparsePoint) != 0) {
        return fail("{}{} of the files put aside is a link", folder, entry.name);
      }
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
};

}  // namespace

Result<> swap_in(const Installation& installation, const SwapFiles& files,
                 const platform::Clock& clock) {
  const Swap swap{installation, files, clock};
  TRY(with_context(check_work_folders(installation, files), "the staged release is refused"));
  if (swap.exists(installation.replaced())) {
    // An older release's program, back in place after its staging's swap was cut off, does not
    // put the old files back, and stages again without a list: they are put back first.
    const Manifest staged = TRY(
        with_context(read_staged_manifest(installation, files), "the staged release is refused"));
    if (staged.names_files) return fail("the files of the last update are not cleared away yet");
    TRY(with_context(swap.roll_back(Manifest{}), "cannot put back the files of the last update"));
  }
  // What an older release's program staged has no list yet (staging.h).
  const auto check = [&]() -> Result<CheckedRelease> {
    TRY(list_older_staging(installation, files));
    return check_staged(installation, files);
  };
  CheckedRelease release = TRY(with_context(check(), "the staged release is refused"));
  const Manifest staged = release.manifest;
  for (const auto& [path, digest] : staged.files) TRY(swap.check_no_link_above(path));
  // The files are held until they have moved, and let go before anything is put back.
  const Result<> moved = swap.move_in(std::move(release));
  if (!moved) (void)swap.roll_back(staged);
  return moved;
}

Result<> recover_swap(std::string_view folder, std::string_view program, const SwapFiles& files,
                      const platform::Clock& clock) {
  // Its paths depend on the folder alone, while the installed manifest may be the one moved aside.
  Installation installation{std::string(folder), {}};
  if (!platform::exists(installation.replaced()) || !is_staged(installation)) return {};
  const platform::FileLock lock = TRY(installation.lock());
  if (!is_staged(installation)) return {};
  TRY(check_work_folders(installation, files));
  installation.manifest = TRY(read_staged_manifest(installation, files));
  if (!ascii::equals_ignoring_case(installation.manifest.program, program)) return {};
  const Swap swap{installation, files, clock};
  // The new program may be the one that runs this: it stays, as Windows would not let it go.
  if (swap.is_past_its_program(installation.manifest)) return swap.finish(installation.manifest);
  return swap.roll_back(installation.manifest);
}

}  // namespace ruze::app::updater
