// The most that a piece of work holds at once, counted as the ceiling of a document counts it.
#pragma once

#include <cstdint>
#include <memory>

#include "ruze-content/extract/ceiling.h"

namespace ruze::test {

template <class Body>
int64_t peak_memory_of(Body&& body) {
  auto account = std::make_shared<content::AllocationAccount>(SIZE_MAX / 2);
  (void)content::charged_to(account, [&]() -> Result<std::string> {
    body();
    return {};
  });
  return account->peak();
}

}  // namespace ruze::test
