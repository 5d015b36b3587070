#include "ruze-content/pdf/scan.h"

#include <algorithm>

#include "ruze-base/ascii.h"
#include "ruze-base/strings.h"
#include "ruze-content/pdf/filters.h"
#include "ruze-content/pdf/parser.h"

namespace ruze::content::pdf {
namespace {

using namespace std::string_view_literals;

constexpr std::string_view OBJ = "obj", STREAM = "stream", TRAILER = "trailer";
constexpr size_t NOT_FOUND = std::string_view::npos;

constexpr size_t MAX_GENERATION_DIGITS = 6;
constexpr size_t MAX_NUMBER_DIGITS = 10;

// Removes digits and the whitespace after them from the end of `text`. Empty unless both are there.
std::string_view take_last_digits(std::string_view& text) {
  size_t end = text.size();
  while (end > 0 && is_space(text[end - 1])) --end;
  if (end == text.size()) return {};
  size_t start = end;
  while (start > 0 && ascii::is_digit(text[start - 1])) --start;
  const std::string_view digits = text.substr(start, end - start);
  text = text.substr(0, start);
  return digits;
}

// The 12 of "12 0 obj", if that is what the "obj" at `position` belongs to.
std::optional<uint32_t> object_number(std::string_view bytes, size_t position) {
  if (!ends_word(bytes, position + OBJ.size())) return std::nullopt;
  std::string_view before = bytes.substr(0, position);
  const std::string_view generation = take_last_digits(before);
  if (generation.empty() || generation.size() > MAX_GENERATION_DIGITS) return std::nullopt;
  const std::string_view number = take_last_digits(before);
  return number.size() > MAX_NUMBER_DIGITS ? std::nullopt : parse_number<uint32_t>(number);
}

struct StreamExtent {
  size_t start;
  size_t end;
  size_t resume;  // behind "endstream"
};

StreamExtent stream_extent(std::string_view bytes, size_t start, const PdfObject& length) {
  for (const char line_end : "\r\n"sv) start += bytes.substr(start).starts_with(line_end) ? 1 : 0;
  if (const auto* size = length.as<int64_t>()) {
    const auto keyword = stream_end_after(bytes, start, *size);
    if (keyword && *keyword < bytes.size()) {
      return {start, start + *size, *keyword + END_STREAM.size()};
    }
  }
  const size_t keyword = bytes.find(END_STREAM, start);
  if (keyword == NOT_FOUND) return {start, bytes.size(), bytes.size()};
  size_t end = keyword;
  for (const char line_end : "\n\r"sv) end -= end > start && bytes[end - 1] == line_end ? 1 : 0;
  return {start, end, keyword + END_STREAM.size()};
}

// Defines the object whose body begins at `start`, and returns the position behind it.
size_t read_object(PdfDocument& document, uint32_t number, size_t start) {
  const std::string_view bytes = document.bytes();
  Lexer lexer(bytes, document.stop(), start);
  const Token first = lexer.next_token();
  if (first.kind == Token::Kind::End) return lexer.position();
  // Only to find where it ends: nothing is kept.
  MemoryBudget none(0);
  Held nothing(none);
  parse_object(first, lexer, References::Allowed, nothing);
  const std::string_view source = bytes.substr(start, lexer.position() - start);
  lexer.skip_spaces_and_comments();
  if (first.kind != Token::Kind::DictStart || !lexer.rest().starts_with(STREAM)) {
    document.define(number, source);
    return lexer.position();
  }
  PdfObject dictionary = document.parse(source);
  const StreamExtent extent =
      stream_extent(bytes, lexer.position() + STREAM.size(), dictionary["Length"]);
  document.define(
      number, PdfStream{std::move(dictionary).take_dictionary(),
                        static_cast<uint32_t>(extent.start), static_cast<uint32_t>(extent.end)});
  return extent.resume;
}

PdfObject find_catalog(PdfDocument& document) {
  for (const uint32_t number : document.object_numbers()) {
    if (document.object(number)["Type"].name() == "Catalog") return PdfObject(Reference{number});
  }
  return {};
}

void define_members(PdfDocument& document, const PdfObject& stream, std::string_view bytes) {
  const int64_t count = std::min(stream["N"].as_int().value_or(0), MAX_OBJECT_STREAM_MEMBERS);
  const uint64_t first = std::max<int64_t>(stream["First"].as_int().value_or(0), 0);
  Lexer lexer(bytes, document.stop());
  const auto next_natural = [&]() -> std::optional<uint64_t> {
    const Token token = lexer.next_token();
    if (token.kind != Token::Kind::Integer || token.integer < 0) return std::nullopt;
    return token.integer;
  };
  for (int64_t i = 0; i < count; ++i) {
    const auto wide_number = next_natural();
    const auto offset = next_natural();
    if (!wide_number || !offset) return;
    const auto number = static_cast<uint32_t>(*wide_number);
    if (first + *offset < bytes.size() && !document.has(number)) {
      document.define(number, bytes.substr(first + *offset));
    }
  }
}

}  // namespace

void scan_objects(PdfDocument& document) {
  const std::string_view bytes = document.bytes();
  for (size_t at = 0; (at = bytes.find(OBJ, at)) != NOT_FOUND && !document.stopped();) {
    const std::optional<uint32_t> number = object_number(bytes, at);
    at += OBJ.size();
    if (number) at = read_object(document, *number, at);
  }
}

Trailer read_trailers(PdfDocument& document) {
  bool encrypted = false;
  std::optional<PdfObject> root;
  Held root_held;
  const auto note = [&](const PdfObject& dictionary, Held& held) {
    encrypted |= dictionary.find("Encrypt") != nullptr;
    if (const PdfObject* named = dictionary.find("Root")) {
      root = *named;
      root_held = std::move(held);
    }
  };
  const std::string_view bytes = document.bytes();
  ParseBudget budget(bytes.size());
  for (size_t at = 0; (at = bytes.find(TRAILER, at)) != NOT_FOUND && !document.stopped();) {
    at += TRAILER.size();
    Held held(document.memory());
    note(budget.parse(bytes.substr(at), document.stop(), held), held);
  }
  for (const PdfObject* stream : document.streams_of_type("XRef")) {
    Held none;
    note(*stream, none);
  }
  if (!root) return {encrypted, find_catalog(document)};
  return {encrypted, std::move(*root), std::move(root_held)};
}

void unpack_object_streams(PdfDocument& document) {
  std::vector<const PdfObject*> streams = document.streams_of_type("ObjStm");
  // The first definition of a member stays, and that must be the one of the latest update.
  std::ranges::reverse(streams);
  for (const PdfObject* stream : streams) {
    std::optional<Decoded> decoded = decode_stream(document, *stream);
    if (decoded) define_members(document, *stream, document.keep(std::move(*decoded)));
  }
}

}  // namespace ruze::content::pdf
