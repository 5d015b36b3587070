// Turns lines of input into calls of the dispatcher, and its replies into lines of output. One
// thread may hand in lines while another finishes.
//
//   in   {"id":1,"command":"get_version","args":{}}
//   out  {"id":1,"result":"0.2.0"}    or    {"id":1,"error":"..."}
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string_view>

#include "app/commands/dispatcher.h"

namespace ruze::headless {

class Calls {
 public:
  explicit Calls(std::shared_ptr<app::AppState> state) : dispatcher_(std::move(state)) {}

  // Does not wait for the answer. A line that is no request is answered with an error.
  void start(std::string_view line);
  // Takes no more lines, and waits until every call has its answer.
  void finish();

 private:
  bool admit();
  void answer(const json::Value& id, const Result<std::string>& reply);

  app::Dispatcher dispatcher_;
  std::mutex mutex_;
  std::condition_variable answered_;
  size_t open_ = 0;
  bool finishing_ = false;
};

}  // namespace ruze::headless
