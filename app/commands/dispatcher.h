// The page's one door into the back end: a command's name and arguments in, exactly one answer out.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/commands/blocking_pool.h"
#include "ruze-base/json/value.h"
#include "ruze-base/result.h"

namespace ruze::app {

struct AppState;

// Takes the reply's JSON text, or the error.
using Reply = std::move_only_function<void(Result<std::string>)>;

class Dispatcher {
 public:
  explicit Dispatcher(std::shared_ptr<AppState> state) : state_(std::move(state)) {}

  // Reads the arguments and returns without waiting. `reply` is called once, on any thread, and
  // may overtake the replies of earlier calls. Searches are numbered in the order of the calls.
  void invoke(std::string_view command, const json::Value& args, Reply reply);

 private:
  std::shared_ptr<AppState> state_;
  BlockingPool pool_;
};

}  // namespace ruze::app
