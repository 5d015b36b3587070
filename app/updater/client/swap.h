// Swapping a staged release in: each old file is moved aside before the new one takes its place,
// and every one is put back if any step fails, so that the copy is the old release or the new one,
// never a mix. Whatever cuts it off, or cuts off the putting back, the copy keeps a whole program
// that starts, and that start makes the copy one release again: the new one if its program is in
// place already, else the old one. The caller holds the installation's lock. Any thread.
#pragma once

#include <string_view>

#include "app/updater/client/installation.h"
#include "app/updater/client/swap_files.h"
#include "ruze-platform/clock.h"

namespace ruze::app::updater {

// Checks the staged release (staging.h) and swaps it in: the files of the installed release that
// the new one lacks go aside first, then the new files come in, the program after every other file
// and the manifest last, which is what makes the new release the installed one. The old files stay
// aside until the new program has started and cleared them away (updater_process.h).
Result<> swap_in(const Installation& installation, const SwapFiles& files = real_swap_files(),
                 const platform::Clock& clock = platform::real_clock());

// Finishes what a swap that was cut off left in `folder`, the copy of the program `program`: once
// the new program is in place only the manifest is left to move, and it moves; else the old
// release is put back, and the new one into the staging folder again. Takes the lock.
Result<> recover_swap(std::string_view folder, std::string_view program,
                      const SwapFiles& files = real_swap_files(),
                      const platform::Clock& clock = platform::real_clock());

}  // namespace ruze::app::updater
