// A verified release beside the installed copy, waiting for the updater to swap it in (swap.h).
// The caller holds the installation's lock. Any thread.
#pragma once

#include <map>
#include <memory>

#include "app/updater/client/installation.h"
#include "app/updater/client/package.h"
#include "app/updater/client/swap_files.h"

namespace ruze::app::updater {

// Takes the place of whatever was staged before. The staged manifest, written last, names every
// file with its size and SHA-256.
Result<> stage(const Installation& installation, const Package& package);
Result<> unstage(const Installation& installation);

// Whether a whole release is waiting. Needs no lock.
bool is_staged(const Installation& installation);

// A staged release as it was checked, its manifest and files held until they move.
struct CheckedRelease {
  Manifest manifest;
  std::unique_ptr<HeldFile> manifest_file;
  std::map<std::string, std::unique_ptr<HeldFile>> files;  // by their paths with slashes
};

// The staged release, if the staged files are exactly those that its manifest names, as they were
// verified: none changed, missing or added, no link or junction on the way to one, which is not
// followed, and none with a second name. And only if it is a newer release of the installed
// program.
Result<CheckedRelease> check_staged(const Installation& installation,
                                    const SwapFiles& files = real_swap_files());

// Refuses the updater's folder, the staging folder and the replaced folder when one is a link or a
// junction, through which the swap would list or move files elsewhere.
Result<> check_work_folders(const Installation& installation,
                            const SwapFiles& files = real_swap_files());

// Gives the staged manifest the list of files that an older copy, which stages the package's
// manifest as it is, did not write: each file as it is now. Leaves a manifest that has a list as
// it is. Refuses links and names that may mean something else, as check_staged does.
Result<> list_older_staging(const Installation& installation,
                            const SwapFiles& files = real_swap_files());

// The staged manifest, unchecked: what a swap that was cut off had begun to move.
Result<Manifest> read_staged_manifest(const Installation& installation, const SwapFiles& files);

}  // namespace ruze::app::updater
