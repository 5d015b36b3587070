// What each system provides to `http::get`: one request, with no redirect followed.
#pragma once

#include <string>

#include "ruze-platform/clock.h"
#include "ruze-platform/http/http.h"

namespace ruze::platform::http {

inline constexpr unsigned STATUS_OK = 200;
inline constexpr std::chrono::seconds MAX_SILENCE(30);

// The failures that read the same on both systems.
inline constexpr std::string_view TIMED_OUT = "the server did not answer in time";
inline constexpr std::string_view NOT_TRUSTED = "the server's certificate is not trusted";
inline constexpr std::string_view NO_CONNECTION = "cannot connect to the server";
inline constexpr std::string_view NO_SUCH_HOST = "the server's name was not found";

struct Response {
  unsigned status = 0;
  std::string location;  // the header's value, or empty
};

// Only the body of a response with STATUS_OK is read.
Result<Response> send_request(const std::string& url, Instant deadline, const BodySink& sink);

// At least 1, because 0 means "no limit" to the systems.
int milliseconds_until(Instant deadline);

}  // namespace ruze::platform::http
