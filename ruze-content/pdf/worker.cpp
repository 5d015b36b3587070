#include "ruze-content/pdf/worker.h"

#include <algorithm>
#include <memory>

#include "ruze-base/channel.h"
#include "ruze-base/panic.h"
#include "ruze-content/extract/ceiling.h"
#include "ruze-content/extract/limits.h"
#include "ruze-platform/thread.h"

namespace ruze::content::pdf {
namespace {

using namespace std::chrono_literals;
using Answers = Channel<Result<std::string>>;

constexpr const char* THREAD_NAME = "ruze-pdf";
constexpr size_t STACK_SIZE = 16 * MIB;
constexpr platform::Duration TIME_LIMIT = 30s;
constexpr platform::Duration WAIT_SLICE = 50ms;

// Charged to the caller's account: the thread reads for it. So are the bytes, which it frees.
void pdf_worker_main(const PdfParser& parser, std::string bytes, const StopFlag& stop,
                     std::shared_ptr<AllocationAccount> account, Answers& answers) {
  // However this ends, the waiting side learns that nothing more will come.
  const auto close = [](Answers* channel) { channel->close(); };
  const std::unique_ptr<Answers, decltype(close)> closer(&answers);
  auto outcome = catch_panic(THREAD_NAME, [&] {
    return charged_to(std::move(account), [&] {
      const std::string owned = std::move(bytes);
      return parser(owned, MAX_TEXT_SIZE, stop);
    });
  });
  answers.send(outcome ? std::move(*outcome) : fail("pdf: parser panicked"));
}

Result<std::string> await_answer(Answers& answers, const StopFlag& cancel,
                                 const platform::Clock& clock, platform::Instant deadline) {
  for (;;) {
    const platform::Duration slice = std::clamp(deadline - clock.now(), {}, WAIT_SLICE);
    if (auto answer = answers.receive_for(slice)) return std::move(*answer);
    if (answers.finished()) return fail("pdf: worker thread died");
    if (cancel.requested()) return fail("pdf: cancelled");
    if (clock.now() >= deadline) return timed_out();
  }
}

}  // namespace

Result<std::string> extract_on_worker(std::string bytes, const StopFlag& cancel, PdfParser parser,
                                      const platform::Clock& clock) {
  // Before the thread starts, so that the time the reading takes all counts.
  const platform::Instant deadline = clock.now() + TIME_LIMIT;
  const StopFlag stop;
  const auto answers = std::make_shared<Answers>(1);
  auto body = [parser = std::move(parser), bytes = std::move(bytes), stop,
               account = ChargedTo::current(), answers]() mutable {
    pdf_worker_main(parser, std::move(bytes), stop, std::move(account), *answers);
  };
  TRY(platform::Thread::spawn(THREAD_NAME, std::move(body), STACK_SIZE)).detach();
  Result<std::string> answer = await_answer(*answers, cancel, clock, deadline);
  stop.request();
  return answer;
}

}  // namespace ruze::content::pdf
