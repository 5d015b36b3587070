#include "app/updater/update_info.h"

#include "ruze-base/unicode.h"
#include "ruze-base/utf.h"

namespace ruze::app::updater {
namespace {

constexpr size_t MAX_NOTES_CHARACTERS = 4000;

std::string_view first_characters(std::string_view text, size_t count) {
  size_t end = 0;
  for (; count > 0 && end < text.size(); --count) end += decode_utf8(text, end).size;
  return text.substr(0, end);
}

}  // namespace

UpdateInfo UpdateInfo::offering(const Release& release) {
  UpdateInfo info{.available = true, .version = release.version.text()};
  if (!is_blank(release.notes)) {
    info.notes = first_characters(trim(release.notes), MAX_NOTES_CHARACTERS);
  }
  if (release.size != 0) info.size_bytes = release.size;
  return info;
}

void write_json(json::Writer& out, const UpdateInfo& info) {
  out.begin_object().member("available", info.available).member("current", info.current);
  if (info.version) out.member("version", *info.version);
  if (info.notes) out.member("notes", *info.notes);
  if (info.size_bytes) out.member("sizeBytes", *info.size_bytes);
  if (info.error) out.member("error", *info.error);
  out.end_object();
}

}  // namespace ruze::app::updater
