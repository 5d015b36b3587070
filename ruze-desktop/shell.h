// The shell actions: what each does with a list of paths, over the few calls that differ between
// the systems. A `Shell` belongs to the thread that made it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ruze-base/result.h"
#include "ruze-desktop/desktop.h"

namespace ruze::desktop {

// Makes a start wait for the instance that is just ending.
inline constexpr std::string_view RESTARTED_OPTION = "--restarted";

// No text that these calls are given holds a NUL. Of their errors only the code is used.
class Shell {
 public:
  virtual ~Shell() = default;

  // With its default program, which starts in the folder that holds it.
  virtual Result<> open_path(std::string_view path) = 0;
  virtual Result<> open_address(std::string_view url) = 0;
  // Shows the folder with those of the items selected that exist. False when it shows nothing.
  virtual bool select_in_folder(std::string_view folder, const Paths& items) = 0;
  // The cruder way to show an item, for when that has failed.
  virtual void start_file_manager(std::string_view item) = 0;
  virtual bool open_properties_dialog(std::string_view path) = 0;
  virtual std::optional<std::string> choose_folder(std::string_view title) = 0;
  virtual Result<> start_elevated(std::string_view program, std::string_view argument) = 0;
};

// `Desktop` describes these.
Result<> open_paths(Shell& shell, const Paths& paths);
Result<> reveal_in_explorer(Shell& shell, const Paths& paths);
Result<> show_properties(Shell& shell, const Paths& paths);
std::optional<std::string> browse_for_folder(Shell& shell);
// Only http and https addresses are opened: the shell would run anything else that it can.
Result<> check_web_address(std::string_view url);
Result<> open_url(Shell& shell, std::string_view url);
Result<> relaunch_elevated(Shell& shell);

}  // namespace ruze::desktop
