#include "app/updater/client/source.h"

#include "ruze-base/ascii.h"
#include "ruze-base/strings.h"
#include "ruze-platform/file.h"
#include "ruze-platform/http/http.h"
#include "ruze-platform/path.h"

namespace ruze::app::updater {
namespace {

namespace http = platform::http;

constexpr size_t PIECE_SIZE = 64 << 10;

std::string percent_encoded(std::string_view name) {
  std::string out;
  for (const char c : name) {
    const bool is_safe = ascii::is_alphanumeric(c) || std::string_view("-._~").contains(c);
    out += is_safe ? std::string(1, c) : fmt::format("%{:02X}", static_cast<uint8_t>(c));
  }
  return out;
}

Result<> read_in_pieces(std::string_view path, const http::BodySink& sink) {
  const auto file = TRY(platform::File::open(path, platform::File::Mode::Read));
  std::string piece(PIECE_SIZE, '\0');
  for (uint64_t offset = 0;; offset += PIECE_SIZE) {
    const size_t size = TRY(file.read_at(offset, mutable_bytes_of(piece)));
    TRY(sink({piece.data(), size}));
    if (size < PIECE_SIZE) return {};
  }
}

}  // namespace

std::string Source::locate(std::string_view name) const {
  if (!http::is_web_address(location)) return platform::join_path(location, name);
  return fmt::format("{}/{}", strip_trailing(location, "/"), percent_encoded(name));
}

Result<std::string> Source::fetch(std::string_view name, uint64_t max_size,
                                  const std::function<void(uint64_t)>& on_progress) const {
  std::string content;
  const auto keep = [&](std::string_view piece) -> Result<> {
    if (piece.size() > max_size - content.size()) {
      return fail("it has more than the {} bytes expected", max_size);
    }
    content += piece;
    if (on_progress) on_progress(content.size());
    return {};
  };
  const std::string where = locate(name);
  const Result<> fetched = http::is_web_address(location) ? http::get(where, timeout, keep)
                                                          : read_in_pieces(where, keep);
  TRY(with_context(fetched, "cannot fetch {}", name));
  return content;
}

}  // namespace ruze::app::updater
