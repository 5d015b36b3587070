#include "ruze-desktop/site.h"

#include <algorithm>

namespace ruze::desktop {
namespace {

constexpr std::string_view START_PAGE = "/index.html";
constexpr std::string_view PLAIN_TEXT = "text/plain; charset=utf-8";

constexpr std::pair<std::string_view, std::string_view> CONTENT_TYPES[] = {
    {".html", "text/html; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
    {".txt", PLAIN_TEXT},
    {".png", "image/png"},
    {".svg", "image/svg+xml"},
    {".ttf", "font/ttf"},
};

std::string_view content_type_of(std::string_view path) {
  for (const auto& [extension, type] : CONTENT_TYPES) {
    if (path.ends_with(extension)) return type;
  }
  return "application/octet-stream";
}

}  // namespace

Site::Site(std::string origin, const AppContext& context)
    : origin_(std::move(origin)),
      assets_(context.assets),
      security_policy_(context.security_policy) {}

std::string Site::start_address() const { return origin_ + std::string(START_PAGE); }

bool Site::owns(std::string_view address) const {
  // Without the slash, a longer host name, a port or a user name could follow.
  return address.starts_with(origin_) && address.substr(origin_.size()).starts_with('/');
}

Response Site::answer(std::string_view address) const {
  constexpr Response NOT_FOUND{404, "Not Found", PLAIN_TEXT, "not found"};
  if (!owns(address)) return NOT_FOUND;
  std::string_view path = address.substr(origin_.size());
  path = path.substr(0, path.find_first_of("?#"));
  const auto asset = std::ranges::find(assets_, path == "/" ? START_PAGE : path, &Asset::path);
  if (asset == assets_.end()) return NOT_FOUND;
  return {200, "OK", content_type_of(asset->path), asset->content};
}

std::vector<Site::Header> Site::headers(const Response& response) const {
  return {{"Content-Type", std::string(response.content_type)},
          {"Content-Security-Policy", security_policy_}};
}

}  // namespace ruze::desktop
