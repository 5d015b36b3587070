/*
 * Keeps the whole chain in one string and remembers the length of its outermost message, since a
 * message may itself contain a colon.
 */
#include "ruze-base/result.h"

namespace ruze {

Error::Error(std::string message, uint32_t os_code)
    : chain_(std::move(message)), outermost_size_(chain_.size()), os_code_(os_code) {}

Error Error::context(std::string_view message) const {
  Error wrapped(fmt::format("{}: {}", message, chain_), os_code_);
  wrapped.outermost_size_ = message.size();
  return wrapped;
}

}  // namespace ruze
