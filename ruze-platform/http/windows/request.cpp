#include "ruze-platform/http/request.h"

#include <windows.h>

#include <winhttp.h>

#include <algorithm>
#include <memory>

#include "ruze-platform/os_error.h"
#include "ruze-platform/windows/wide.h"

namespace ruze::platform::http {
namespace {

constexpr size_t MAX_PIECE_SIZE = 64 << 10;
// The most that WinHTTP accepts of all headers together.
constexpr size_t MAX_HEADER_SIZE = 64 << 10;

using Internet = std::unique_ptr<void, decltype(&WinHttpCloseHandle)>;

// The system's own table has no texts for WinHTTP's codes.
std::string describe(DWORD code) {
  switch (code) {
    case ERROR_WINHTTP_TIMEOUT:
    case WSAETIMEDOUT:
      return std::string(TIMED_OUT);
    case ERROR_WINHTTP_SECURE_FAILURE:
    case ERROR_WINHTTP_SECURE_INVALID_CA:
    case ERROR_WINHTTP_SECURE_INVALID_CERT:
    case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
    case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
      return std::string(NOT_TRUSTED);
    case ERROR_WINHTTP_SECURE_CHANNEL_ERROR:
      return fmt::format("{}, or its encryption is not supported", NOT_TRUSTED);
    case ERROR_WINHTTP_CANNOT_CONNECT:
    case WSAECONNREFUSED:
      return std::string(NO_CONNECTION);
    case ERROR_WINHTTP_NAME_NOT_RESOLVED:
      return std::string(NO_SUCH_HOST);
    default:
      return os_error_with_text(code, "the request failed").full();
  }
}

Result<> checked(bool succeeded) {
  if (succeeded) return {};
  const DWORD code = GetLastError();
  return fail(Error(describe(code), code));
}

Result<Internet> owned(HINTERNET handle) {
  TRY(checked(handle != nullptr));
  return Internet(handle, WinHttpCloseHandle);
}

struct Address {
  bool secure;
  std::wstring host;
  INTERNET_PORT port;
  std::wstring path;  // with the query
};

Result<Address> split_url(const std::string& url) {
  constexpr DWORD WANTED = -1;
  const std::wstring wide = TRY(to_wide_argument(url.substr(0, url.find('#'))));
  URL_COMPONENTS parts{.dwStructSize = sizeof parts};
  parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength = WANTED;
  TRY(checked(WinHttpCrackUrl(wide.c_str(), 0, 0, &parts)));
  return Address{parts.nScheme == INTERNET_SCHEME_HTTPS,
                 std::wstring(parts.lpszHostName, parts.dwHostNameLength), parts.nPort,
                 std::wstring(parts.lpszUrlPath, parts.dwUrlPathLength) +
                     std::wstring(parts.lpszExtraInfo, parts.dwExtraInfoLength)};
}

Result<> set_option(HINTERNET request, DWORD option, DWORD value) {
  return checked(WinHttpSetOption(request, option, &value, sizeof value));
}

// WinHTTP limits single waits only, so the deadline is applied anew before each.
Result<> limit_next_wait(HINTERNET request, Instant deadline) {
  const Instant now = real_clock().now();
  if (now >= deadline) return fail("{}", TIMED_OUT);
  const int limit = milliseconds_until(std::min(deadline, now + MAX_SILENCE));
  TRY(checked(WinHttpSetTimeouts(request, limit, limit, limit, limit)));
  return set_option(request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, limit);
}

Result<Response> read_head(HINTERNET request) {
  DWORD status = 0, size = sizeof status;
  TRY(checked(WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                                  nullptr, &status, &size, nullptr)));
  std::wstring location(MAX_HEADER_SIZE, L'\0');
  size = location.size() * sizeof(wchar_t);
  const bool found = WinHttpQueryHeaders(request, WINHTTP_QUERY_LOCATION, nullptr, location.data(),
                                         &size, nullptr);
  location.resize(found ? size / sizeof(wchar_t) : 0);
  return Response{status, from_wide(location)};
}

Result<> read_body(HINTERNET request, Instant deadline, const BodySink& sink) {
  std::string piece(MAX_PIECE_SIZE, '\0');
  for (;;) {
    // Asking for more than has arrived would wait for the rest, past any deadline.
    DWORD available = 0, size = 0;
    TRY(limit_next_wait(request, deadline));
    TRY(checked(WinHttpQueryDataAvailable(request, &available)));
    if (available == 0) return {};
    TRY(checked(
        WinHttpReadData(request, piece.data(), std::min<size_t>(available, piece.size()), &size)));
    if (size == 0) return {};
    TRY(sink({piece.data(), size}));
  }
}

}  // namespace

Result<Response> send_request(const std::string& url, Instant deadline, const BodySink& sink) {
  const Address address = TRY(split_url(url));
  const Internet session = TRY(
      owned(WinHttpOpen(L"KRVDuvoro", WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, nullptr, nullptr, 0)));
  const Internet connection =
      TRY(owned(WinHttpConnect(session.get(), address.host.c_str(), address.port, 0)));
  const Internet request =
      TRY(owned(WinHttpOpenRequest(connection.get(), L"GET", address.path.c_str(), nullptr, nullptr,
                                   nullptr, address.secure ? WINHTTP_FLAG_SECURE : 0)));
  TRY(set_option(request.get(), WINHTTP_OPTION_DISABLE_FEATURE, WINHTTP_DISABLE_REDIRECTS));

  TRY(limit_next_wait(request.get(), deadline));
  TRY(checked(WinHttpSendRequest(request.get(), nullptr, 0, nullptr, 0, 0, 0)));
  TRY(checked(WinHttpReceiveResponse(request.get(), nullptr)));
  Response response = TRY(read_head(request.get()));
  if (response.status == STATUS_OK) TRY(read_body(request.get(), deadline, sink));
  return response;
}

}  // namespace ruze::platform::http
