#include "ruze-content/pdf/parser.h"

#include <algorithm>
#include <utility>

namespace ruze::content::pdf {
namespace {

using Kind = Token::Kind;

// What a kept element takes, with the room that its list may have to spare.
constexpr size_t ARRAY_ELEMENT_SIZE = 2 * sizeof(PdfObject);
constexpr size_t DICTIONARY_ENTRY_SIZE = 2 * sizeof(DictionaryEntry);

struct Parser {
  Lexer& lexer;
  References references;
  Held& held;
  bool spent = false;  // once the budget has refused something, it is asked no more

  PdfObject::Value value(const Token& first, int depth) {
    switch (first.kind) {
      case Kind::Integer:
        return integer_or_reference(first.integer);
      case Kind::Real:
        return first.real;
      case Kind::Name:
        if (!claim(heap_size(first.bytes.size()))) return Null{};
        return Name{std::string(first.bytes)};
      case Kind::String:
        if (!claim(heap_size(first.bytes.size()))) return Null{};
        return String{std::string(first.bytes)};
      case Kind::ArrayStart:
        if (depth < MAX_OBJECT_DEPTH) return array(depth + 1);
        return skip_nested(Kind::ArrayStart, Kind::ArrayEnd);
      case Kind::DictStart:
        if (depth < MAX_OBJECT_DEPTH) return dictionary(depth + 1);
        return skip_nested(Kind::DictStart, Kind::DictEnd);
      default:
        if (first.is_keyword("true") || first.is_keyword("false")) return first.bytes == "true";
        return Null{};
    }
  }

  PdfObject::Value integer_or_reference(int64_t number) {
    if (references == References::NotAllowed || !std::in_range<uint32_t>(number)) return number;
    const size_t behind_number = lexer.position();
    const Token generation = lexer.next_token();
    if (generation.kind == Kind::Integer && std::in_range<uint16_t>(generation.integer) &&
        lexer.next_token().is_keyword("R")) {
      return Reference{static_cast<uint32_t>(number)};
    }
    lexer.seek(behind_number);
    return number;
  }

  Null skip_nested(Kind start, Kind end) {
    for (size_t open = 1; open > 0;) {
      const Kind kind = lexer.next_token().kind;
      if (kind == Kind::End) break;
      if (kind == start) ++open;
      if (kind == end) --open;
    }
    return {};
  }

  // The next token inside an array or dictionary. "stream" and "endobj" close whatever is still
  // open: they count as the end, and are left for the caller.
  Token next_inside() {
    const Token token = lexer.next_token();
    if (!token.is_keyword("stream") && !token.is_keyword("endobj")) return token;
    lexer.seek(lexer.position() - token.bytes.size());
    return {Kind::End};
  }

  bool claim(size_t size) {
    if (size == 0) return !spent;
    spent = spent || !held.take(size);
    return !spent;
  }

  // Asked before an element is parsed, so that what comes first is what is kept.
  bool claim_element(size_t elements_so_far, size_t size) {
    return elements_so_far < MAX_ELEMENTS && claim(size);
  }

  Array array(int depth) {
    Array elements;
    for (;;) {
      const Token token = next_inside();
      if (token.kind == Kind::End || token.kind == Kind::ArrayEnd) return elements;
      if (token.kind == Kind::DictEnd) continue;
      const bool keep = claim_element(elements.size(), ARRAY_ELEMENT_SIZE);
      PdfObject::Value element = value(token, depth);
      if (keep) elements.emplace_back(std::move(element));
    }
  }

  Dictionary dictionary(int depth) {
    std::vector<DictionaryEntry> entries;
    read_entries(entries, depth);
    // Putting a large one in order takes room for a moment. Without it, what a small one may hold
    // is kept.
    Held ordering = held.budget() ? Held(*held.budget()) : Held();
    if (!ordering.take(Dictionary::ordering_size(entries.size()))) {
      entries.resize(std::min(entries.size(), Dictionary::MAX_UNORDERED_SIZE));
    }
    return Dictionary(std::move(entries));
  }

  void read_entries(std::vector<DictionaryEntry>& entries, int depth) {
    for (;;) {
      const Token name = next_inside();
      if (name.kind == Kind::End || name.kind == Kind::DictEnd) return;
      if (name.kind != Kind::Name) continue;
      std::string key(name.bytes);
      const Token token = next_inside();
      if (token.kind == Kind::End) return;
      const bool keep =
          claim_element(entries.size(), DICTIONARY_ENTRY_SIZE + heap_size(key.size()));
      PdfObject object(value(token, depth));
      if (keep) entries.push_back({std::move(key), std::move(object)});
      if (token.kind == Kind::DictEnd) return;
    }
  }
};

}  // namespace

PdfObject parse_object(const Token& first, Lexer& lexer, References references, Held& held) {
  return PdfObject(Parser{lexer, references, held}.value(first, 0));
}

}  // namespace ruze::content::pdf
