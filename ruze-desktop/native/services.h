// What the desktop does for any thread but the main one, each call waiting until it is done.
#pragma once

#include <memory>
#include <string_view>

#include "ruze-base/result.h"
#include "ruze-desktop/native/window.h"
#include "ruze-desktop/shell.h"

namespace ruze::desktop {

// Sets the calling thread up for the shell, for as long as the object lives.
std::unique_ptr<Shell> enter_shell(WindowHandle dialog_owner);

Result<> write_clipboard(WindowHandle owner, std::string_view text);

}  // namespace ruze::desktop
