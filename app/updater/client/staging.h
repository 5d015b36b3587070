// The way of a release onto the disk: first staged beside the installed copy, then swapped in. The
// caller holds the installation's lock. Any thread.
#pragma once

#include "app/updater/client/installation.h"
#include "app/updater/client/package.h"
#include "ruze-platform/clock.h"

namespace ruze::app::updater {

// Takes the place of whatever was staged before.
Result<> stage(const Installation& installation, const Package& package);
Result<> unstage(const Installation& installation);

// Whether a whole release is waiting. Needs no lock.
bool is_staged(const Installation& installation);

// Moves the staged files over the installed ones, each in one step, and deletes no other file.
// Wherever this fails or is cut off, there is a whole program to start, and the manifest still has
// the old version, so that the next check offers the release again.
Result<> swap_in(const Installation& installation,
                 const platform::Clock& clock = platform::real_clock());

}  // namespace ruze::app::updater
