#include "ruze-platform/http/request.h"

#include <curl/curl.h>

#include <memory>

#include "ruze-base/panic.h"
#include "ruze-base/utf.h"
#include "ruze-platform/environment.h"

namespace ruze::platform::http {
namespace {

struct Transfer {
  CURL* curl;
  const BodySink& sink;
  Result<> delivered;
  // libcurl's own limit is on the average speed, which notices a silence late.
  Instant last_heard = real_clock().now();

  unsigned status() const {
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    return status;
  }

  std::string location() const {
    curl_header* header = nullptr;
    const CURLHcode found = curl_easy_header(curl, "Location", 0, CURLH_HEADER, -1, &header);
    return found == CURLHE_OK ? utf8_lossy(header->value) : "";
  }
};

size_t on_body(char* data, size_t /*one*/, size_t size, void* context) {
  auto& transfer = *static_cast<Transfer*>(context);
  if (transfer.status() != STATUS_OK) return CURL_WRITEFUNC_ERROR;
  // An exception must not pass through the library.
  const auto taken = catch_panic("download", [&] { return transfer.sink({data, size}); });
  transfer.delivered = taken ? *taken : fail(taken.error());
  transfer.last_heard = real_clock().now();
  return transfer.delivered ? size : CURL_WRITEFUNC_ERROR;
}

// Called about once a second. Anything but 0 ends the transfer.
int on_tick(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return real_clock().now() - static_cast<Transfer*>(context)->last_heard > MAX_SILENCE;
}

std::string_view describe(CURLcode code) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_ABORTED_BY_CALLBACK:
      return TIMED_OUT;
    case CURLE_PEER_FAILED_VERIFICATION:
      return NOT_TRUSTED;
    case CURLE_COULDNT_CONNECT:
      return NO_CONNECTION;
    case CURLE_COULDNT_RESOLVE_HOST:
      return NO_SUCH_HOST;
    default:
      return curl_easy_strerror(code);
  }
}

void set_up(Transfer& transfer, const std::string& url, Instant deadline) {
  CURL* const curl = transfer.curl;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "KRVDuvoro");
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long{milliseconds_until(deadline)});
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, on_tick);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
  if (const auto trusted = environment_variable("SSL_CERT_FILE")) {
    curl_easy_setopt(curl, CURLOPT_CAINFO, trusted->c_str());
  }
}

}  // namespace

Result<Response> send_request(const std::string& url, Instant deadline, const BodySink& sink) {
  const std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) return fail("cannot set up libcurl");
  Transfer transfer{curl.get(), sink};
  set_up(transfer, url, deadline);
  const CURLcode outcome = curl_easy_perform(curl.get());
  TRY(transfer.delivered);
  const bool body_declined = outcome == CURLE_WRITE_ERROR && transfer.status() != STATUS_OK;
  if (outcome != CURLE_OK && !body_declined) return fail("{}", describe(outcome));
  return Response{transfer.status(), transfer.location()};
}

}  // namespace ruze::platform::http
