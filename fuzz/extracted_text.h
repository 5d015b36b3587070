// What every reader promises of its text, checked after each fuzz input. A document that reaches
// its memory ceiling is a fault too: the readers' own budget should have kept it below.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include "ruze-base/utf.h"
#include "ruze-content/extract/budget.h"
#include "ruze-content/extract/ceiling.h"
#include "ruze-content/extract/limits.h"

namespace ruze::content::fuzz {

inline void check_text(const std::string& text, size_t cap = MAX_TEXT_SIZE) {
  if (text.size() > cap || !is_valid_utf8(text)) std::abort();
}

inline void check_outcome(const Result<std::string>& outcome, size_t cap = MAX_TEXT_SIZE) {
  if (outcome) return check_text(*outcome, cap);
  if (is_ceiling_error(outcome.error())) std::abort();
}

// `body`, under the ceiling of a document of `size` bytes.
template <class Body>
Result<std::string> within_document_ceiling(size_t size, Body&& body) {
  const size_t ceiling = MemoryBudget::ceiling_for_document(size);
  return charged_to(std::make_shared<AllocationAccount>(ceiling), std::forward<Body>(body));
}

}  // namespace ruze::content::fuzz
