#include "tests/headless/calls.h"

#include <nlohmann/json.hpp>

#include "ruze-base/json/reader.h"
#include "ruze-base/unicode.h"
#include "tests/headless/output.h"

namespace ruze::headless {

void Calls::start(std::string_view line) {
  if (is_blank(line) || !admit()) return;
  Result<json::Value> request = json::parse(line);
  if (!request) return answer(nullptr, fail(request.error().context("invalid request")));
  if (!request->is_object()) return answer(nullptr, fail("invalid request: not an object"));

  const json::Value id = (*request)["id"];
  const json::Value& command = (*request)["command"];
  if (!command.is_string()) return answer(id, fail("invalid request: no command"));
  const json::Value& args = *request->emplace("args", json::Value::object()).first;
  dispatcher_.invoke(command.get<std::string>(), args,
                     [this, id](const Result<std::string>& reply) { answer(id, reply); });
}

void Calls::finish() {
  std::unique_lock lock(mutex_);
  finishing_ = true;
  answered_.wait(lock, [&] { return open_ == 0; });
}

bool Calls::admit() {
  const std::lock_guard lock(mutex_);
  if (!finishing_) ++open_;
  return !finishing_;
}

void Calls::answer(const json::Value& id, const Result<std::string>& reply) {
  json::Writer line = line_of("id", id);
  if (reply) {
    line.key("result").raw(*reply);
  } else {
    line.member("error", reply.error().full());
  }
  send(std::move(line));
  const std::lock_guard lock(mutex_);
  --open_;
  answered_.notify_all();
}

}  // namespace ruze::headless
