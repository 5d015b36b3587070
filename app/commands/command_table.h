// Every command that the page can call: its name, its arguments and its body. A new command goes
// here. Any thread.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "app/commands/arguments.h"
#include "app/state/state.h"

namespace ruze::app {

// The part of a command that may take long. It gives the reply's JSON text.
using CommandBody = std::move_only_function<Result<std::string>(AppState&)>;

// The part that runs on the caller's thread, in the order of the calls: it reads the arguments.
using CommandStart = Result<CommandBody> (*)(const Arguments& args, AppState& state);

// Null for a name that is no command.
CommandStart find_command(std::string_view name);

}  // namespace ruze::app
