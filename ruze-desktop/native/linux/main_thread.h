// GTK may be used on the main thread alone; this lets another thread wait for work done there.
#pragma once

#include <future>
#include <type_traits>

#include "ruze-desktop/native/event_loop.h"

namespace ruze::desktop {

template <class Work>
std::invoke_result_t<Work> run_on_main_thread(Work work) {
  std::packaged_task<std::invoke_result_t<Work>()> task(std::move(work));
  auto outcome = task.get_future();
  post_to_main_thread(std::move(task));
  return outcome.get();
}

}  // namespace ruze::desktop
