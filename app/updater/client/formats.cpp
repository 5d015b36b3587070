#include "app/updater/client/formats.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "app/updater/client/installation.h"
#include "app/updater/client/signature.h"
#include "ruze-base/ascii.h"
#include "ruze-base/json/reader.h"
#include "ruze-base/strings.h"

namespace ruze::app::updater {
namespace {

using json::Value;

constexpr size_t SHA256_DIGITS = 64;

// Windows reads these as devices in every folder, with any extension, and a port by its number:
// a digit, or a superscript one, two or three.
constexpr std::string_view DEVICES[] = {"con", "prn", "aux", "nul", "conin$", "conout$"};
constexpr std::string_view PORTS[] = {"com", "lpt"};
constexpr std::string_view SUPERSCRIPT_DIGITS[] = {"\u00B9", "\u00B2", "\u00B3"};

bool is_port_number(std::string_view text) {
  return (text.size() == 1 && ascii::is_digit(text[0])) ||
         std::ranges::find(SUPERSCRIPT_DIGITS, text) != std::end(SUPERSCRIPT_DIGITS);
}

bool is_device_name(std::string_view name) {
  const std::string stem = ascii::to_lower(strip_trailing(name.substr(0, name.find('.')), " "));
  const auto is_port = [&](std::string_view port) {
    return stem.starts_with(port) && is_port_number(std::string_view(stem).substr(port.size()));
  };
  return std::ranges::find(DEVICES, stem) != std::end(DEVICES) ||
         std::ranges::any_of(PORTS, is_port);
}

// "UPDATE~1" may be how Windows also knows ".update", and "KRV-DU~1.EXE" the program: a tilde
// before a digit is how its short names look.
bool may_be_short_name(std::string_view name) {
  for (size_t at = name.find('~'); at != std::string_view::npos; at = name.find('~', at + 1)) {
    if (at + 1 < name.size() && ascii::is_digit(name[at + 1])) return true;
  }
  return false;
}

Result<std::string> text_member(const Value& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return fail("`{}` must be a text", key);
  return found->get<std::string>();
}

Result<std::string> name_member(const Value& object, const char* key) {
  std::string name = TRY(text_member(object, key));
  if (!is_plain_name(name)) return fail("`{}` is not a plain file name: {}", key, name);
  return name;
}

Result<SemanticVersion> version_member(const Value& object) {
  return SemanticVersion::parse(TRY(text_member(object, "version")));
}

Result<uint64_t> size_member(const Value& object) {
  const auto found = object.find("size");
  if (found == object.end() || !found->is_number_unsigned() ||
      found->get<uint64_t>() > MAX_PACKAGE_SIZE) {
    return fail("`size` must be a whole number from 0 to {}", MAX_PACKAGE_SIZE);
  }
  return found->get<uint64_t>();
}

Result<std::string> hex_member(const Value& object, const char* key, size_t count) {
  const std::string digits = TRY(text_member(object, key));
  const auto is_hex = [](char c) { return ascii::hex_value(c).has_value(); };
  if (digits.size() != count || !std::ranges::all_of(digits, is_hex)) {
    return fail("`{}` must be {} hexadecimal digits", key, count);
  }
  return ascii::to_lower(digits);
}

Result<std::map<std::string, FileDigest>> files_member(const Value& object) {
  std::map<std::string, FileDigest> files;
  const auto found = object.find("files");
  if (found == object.end()) return files;
  if (!found->is_object()) return fail("`files` must be an object");
  for (const auto& [path, entry] : found->items()) {
    if (!is_member_path(path)) return fail("`files` names an unsafe path: {}", path);
    if (!entry.is_object()) return fail("`files` must give each file's size and sha256");
    files[path] = {TRY(size_member(entry)), TRY(hex_member(entry, "sha256", SHA256_DIGITS))};
  }
  return files;
}

Result<Release> parse_release(const Value& entry) {
  Release release;
  release.version = TRY(version_member(entry));
  release.file = TRY(name_member(entry, "file"));
  release.size = TRY(size_member(entry));
  release.sha256 = TRY(hex_member(entry, "sha256", SHA256_DIGITS));
  if (entry.contains("signature")) {
    release.signature = TRY(hex_member(entry, "signature", SIGNATURE_DIGITS));
  }
  if (entry.contains("notes")) release.notes = TRY(text_member(entry, "notes"));
  return release;
}

}  // namespace

Result<std::vector<Release>> parse_feed(std::string_view text, std::string_view system) {
  const Value feed = TRY(json::parse(text));
  const auto entries = feed.find("releases");
  if (entries == feed.end() || !entries->is_array()) return fail("`releases` must be a list");
  std::vector<Release> releases;
  for (const Value& entry : *entries) {
    if (TRY(text_member(entry, "system")) == system) releases.push_back(TRY(parse_release(entry)));
  }
  return releases;
}

Result<Manifest> parse_manifest(std::string_view text) {
  const Value object = TRY(json::parse(text));
  Manifest manifest;
  manifest.version = TRY(version_member(object));
  manifest.system = TRY(text_member(object, "system"));
  manifest.program = TRY(name_member(object, "program"));
  manifest.files = TRY(files_member(object));
  manifest.names_files = object.contains("files");
  return manifest;
}

std::string with_files(std::string_view manifest, const std::map<std::string, FileDigest>& files) {
  Value object = json::parse(manifest).value_or(Value::object());
  Value& listed = object["files"] = Value::object();
  for (const auto& [path, digest] : files) {
    listed[path] = {{"size", digest.size}, {"sha256", digest.sha256}};
  }
  return object.dump(2) + '\n';
}

bool is_member_path(std::string_view path) {
  const auto names = split(path, '/');
  return std::ranges::all_of(names, is_plain_name) &&
         !ascii::equals_ignoring_case(names.front(), WORK_FOLDER);
}

bool is_plain_name(std::string_view name) {
  const auto is_forbidden = [](unsigned char c) {
    return c < ' ' || std::string_view(R"(/\:*?"<>|)").contains(static_cast<char>(c));
  };
  // Windows drops dots and blanks at the end of a name. This also rules out "." and "..".
  return !name.empty() && !name.ends_with('.') && !name.ends_with(' ') &&
         std::ranges::none_of(name, is_forbidden) && !is_device_name(name) &&
         !may_be_short_name(name);
}

}  // namespace ruze::app::updater
