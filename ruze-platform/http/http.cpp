#include "ruze-platform/http/http.h"

#include <algorithm>

#include "ruze-base/ascii.h"
#include "ruze-platform/http/request.h"

namespace ruze::platform::http {
namespace {

constexpr int MAX_REDIRECTS = 10;
constexpr unsigned REDIRECT_STATUSES[] = {301, 302, 303, 307, 308};

bool is_https(std::string_view url) { return ascii::starts_with_ignoring_case(url, "https://"); }

bool is_redirect(const Response& response) {
  return std::ranges::count(REDIRECT_STATUSES, response.status) != 0 && !response.location.empty();
}

// The address that `location` means when the web address `base` answers with it.
std::string resolve(std::string_view base, const std::string& location) {
  const bool has_scheme = location.find(':') < location.find_first_of("/?#");
  if (has_scheme) return location;

  const size_t slashes = base.find("//");
  base = base.substr(0, base.find_first_of("?#"));
  const std::string_view origin = base.substr(0, base.find('/', slashes + 2));
  if (location.starts_with("//")) return std::string(base.substr(0, slashes)) + location;
  if (location.starts_with('/')) return std::string(origin) + location;
  if (location.starts_with('?')) return std::string(base) + location;
  const std::string_view folder = base == origin ? base : base.substr(0, base.rfind('/'));
  return fmt::format("{}/{}", folder, location);
}

}  // namespace

int milliseconds_until(Instant deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - real_clock().now());
  return static_cast<int>(std::clamp<int64_t>(left.count(), 1, INT32_MAX));
}

bool is_web_address(std::string_view text) {
  return is_https(text) || ascii::starts_with_ignoring_case(text, "http://");
}

Result<> get(std::string_view first_url, std::chrono::milliseconds timeout, const BodySink& sink) {
  const Instant deadline = real_clock().now() + timeout;
  std::string url(first_url);
  for (int redirects = 0; redirects <= MAX_REDIRECTS; ++redirects) {
    if (!is_web_address(url)) return fail("not an http or https address: {}", url);
    const Response response = TRY(send_request(url, deadline, sink));
    if (response.status == STATUS_OK) return {};
    if (!is_redirect(response)) return fail("the server answered with status {}", response.status);

    std::string next = resolve(url, response.location);
    if (is_https(url) && !is_https(next)) return fail("refused a redirect from https to http");
    url = std::move(next);
  }
  return fail("too many redirects");
}

}  // namespace ruze::platform::http
