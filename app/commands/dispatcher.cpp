#include "app/commands/dispatcher.h"

#include "app/commands/command_table.h"
#include "app/version.h"
#include "ruze-base/json/writer.h"
#include "ruze-base/panic.h"

namespace ruze::app {
namespace {

// What went wrong is in the log; the page only learns that something did.
template <class Work>
auto panic_to_internal_error(std::string_view command, Work work) -> decltype(work()) {
  auto outcome = catch_panic(fmt::format("command {}", command), work);
  if (!outcome) return fail("internal error");
  return std::move(*outcome);
}

}  // namespace

void Dispatcher::invoke(std::string_view command, const json::Value& args, Reply reply) {
  if (command == "get_version") return reply(json::to_text(version()));
  const CommandStart start = find_command(command);
  if (!start) return reply(fail("Command {} not found", command));

  Result<CommandBody> body =
      panic_to_internal_error(command, [&] { return start(Arguments(command, args), *state_); });
  if (!body) return reply(fail(body.error()));

  // Shared, because the call must still be answered when the pool drops the task.
  const auto answer = std::make_shared<Reply>(std::move(reply));
  const Result<> started = pool_.run(
      [answer, state = state_, name = std::string(command), run = std::move(*body)]() mutable {
        (*answer)(panic_to_internal_error(name, [&] { return run(*state); }));
      });
  if (!started) (*answer)(fail("task failed: {}", started.error()));
}

}  // namespace ruze::app
