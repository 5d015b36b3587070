// Errors as values: `Error` with its chain of context, `Result`, and ways to make and pass them on.
#pragma once

#include <fmt/core.h>

#include <algorithm>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace ruze {

class Error {
 public:
  // `os_code` is the Windows error code behind the message (on both systems), or 0.
  explicit Error(std::string message, uint32_t os_code = 0);

  // This error wrapped in one more message, which becomes the outermost.
  [[nodiscard]] Error context(std::string_view message) const;

  // The outermost message alone.
  std::string_view message() const { return std::string_view(chain_).substr(0, outermost_size_); }
  // Every message from the outermost to the root, joined by ": ". Formatting an Error gives this.
  const std::string& full() const { return chain_; }
  uint32_t os_code() const { return os_code_; }

 private:
  std::string chain_;
  size_t outermost_size_;
  uint32_t os_code_;
};

template <class T = void>
using Result = std::expected<T, Error>;

inline std::unexpected<Error> fail(Error error) { return std::unexpected(std::move(error)); }

template <class... Args>
std::unexpected<Error> fail(fmt::format_string<Args...> format, Args&&... args) {
  return fail(Error(fmt::format(format, std::forward<Args>(args)...)));
}

// `result`, its error (if any) wrapped in a message that is formatted only then.
template <class T, class... Args>
Result<T> with_context(Result<T> result, fmt::format_string<Args...> format, Args&&... args) {
  if (result) return result;
  return fail(result.error().context(fmt::format(format, std::forward<Args>(args)...)));
}

namespace detail {
template <class T, class E>
T take_value(std::expected<T, E>& result) {
  if constexpr (!std::is_void_v<T>) return std::move(*result);
}
}  // namespace detail

}  // namespace ruze

// The value of a `Result`; its error returns from the calling function. Does not nest.
#define TRY(...)                                                    \
  ({                                                                \
    auto tried_ = (__VA_ARGS__);                                    \
    if (!tried_) return std::unexpected(std::move(tried_.error())); \
    ::ruze::detail::take_value(tried_);                             \
  })

template <>
struct fmt::formatter<ruze::Error> {
  constexpr auto parse(format_parse_context& context) { return context.begin(); }
  auto format(const ruze::Error& error, format_context& context) const {
    // Copied, not formatted: Clang's name for fmt's formatting function is not the one that GCC
    // built the shared library with.
    const std::string& text = error.full();
    return std::copy(text.begin(), text.end(), context.out());
  }
};
