// Fetching over HTTP and HTTPS, with the system's proxy settings and trusted certificates (on
// Linux, those in SSL_CERT_FILE when that is set). Any thread.
//
// The TLS is the system's: WinHTTP's on Windows, and libcurl's with OpenSSL on Linux. Neither build
// carries a TLS library of its own; Debian 12, which the Windows build takes its libraries from,
// has no AWS-LC to build one from.
#pragma once

#include <chrono>
#include <functional>
#include <string_view>

#include "ruze-base/result.h"

namespace ruze::platform::http {

// Takes the next piece of a body. An error ends the transfer and becomes its result.
using BodySink = std::function<Result<>(std::string_view piece)>;

// Whether `text` begins with "http://" or "https://", in any case.
bool is_web_address(std::string_view text);

// Hands the body at `url` to `sink`. Redirects are followed, but never from https to http. It fails
// when all of it takes longer than `timeout`, or when the server is silent for 30 seconds.
Result<> get(std::string_view url, std::chrono::milliseconds timeout, const BodySink& sink);

}  // namespace ruze::platform::http
