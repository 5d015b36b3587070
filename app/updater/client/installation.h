// An installed copy, which is a package unpacked anywhere, and the places that updates use in it:
//
//   krv-duvoro.exe, release.json, ...
//   .update/lock                  held by the one process that changes anything here
//   .update/staged/files/         the next release, verified and ready to move in
//   .update/staged/release.json   its manifest, naming each of those files as it was verified:
//                                 written last and moved last
//   .update/staged/listed.json    that manifest with the list that an older copy, which staged
//                                 it, did not write: on its way to take its place (staging.h)
//   .update/staged/updater-...    its program once more, to be run as the updater
//   .update/staged/ready          the updater's word that it has taken over
//   .update/staged/old-program    a copy of the old program on its way aside, made by the swaps
//                                 of older releases
//   .update/replaced/             the old files, moved aside by the swap: put back if it fails or
//                                 is cut off, and removed once the new program has started
//   .update/discarded/            names of a running old program that a swap gave it aside, on
//                                 their way out: Windows removes no name of a running program
//   .update/last-error.txt        why the updater failed, if it did
//
// One release stages and the next one applies, so these names must stay. Any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/updater/client/formats.h"
#include "ruze-platform/file_lock.h"

namespace ruze::app::updater {

inline constexpr std::string_view WORK_FOLDER = ".update";

struct Installation {
  std::string folder;
  Manifest manifest;

  // The copy that `executable` is the program of. Nothing when it is not part of one.
  static Result<std::optional<Installation>> around(std::string_view executable);
  // The copy that `executable` is the staged updater of.
  static Result<Installation> around_updater(std::string_view executable);

  // `relative` has slashes.
  std::string path(std::string_view relative) const;
  std::string program() const { return path(manifest.program); }

  std::string staged() const { return work_path("staged"); }
  std::string staged_file(std::string_view relative = "") const;
  std::string staged_manifest() const { return work_path("staged/release.json"); }
  std::string updater() const { return work_path("staged/updater-" + manifest.program); }
  std::string ready_sign() const { return work_path("staged/ready"); }
  std::string replaced() const { return work_path("replaced"); }
  std::string replaced_file(std::string_view relative) const;
  std::string last_error() const { return work_path("last-error.txt"); }
  std::string discarded(std::string_view name = "") const;

  // Fails at once while another process holds it.
  Result<platform::FileLock> lock() const;

 private:
  std::string work_path(std::string_view relative) const;
};

}  // namespace ruze::app::updater
