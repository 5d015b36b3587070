#include "ruze-content/pdf/parser.h"

#include <utility>

namespace ruze::content::pdf {
namespace {

using Kind = Token::Kind;

constexpr int MAX_DEPTH = 64;

struct Parser {
  Lexer& lexer;
  References references;
  size_t& room;

  PdfObject::Value value(const Token& first, int depth) {
    switch (first.kind) {
      case Kind::Integer:
        return integer_or_reference(first.integer);
      case Kind::Real:
        return first.real;
      case Kind::Name:
        return Name{std::string(first.bytes)};
      case Kind::String:
        return String{std::string(first.bytes)};
      case Kind::ArrayStart:
        if (depth < MAX_DEPTH) return array(depth + 1);
        return skip_nested(Kind::ArrayStart, Kind::ArrayEnd);
      case Kind::DictStart:
        if (depth < MAX_DEPTH) return dictionary(depth + 1);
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

  // Asked before an element is parsed, so that what comes first is what is kept.
  bool claim_room(size_t elements_so_far) {
    if (room == 0 || elements_so_far == MAX_ELEMENTS) return false;
    --room;
    return true;
  }

  Array array(int depth) {
    Array elements;
    for (;;) {
      const Token token = next_inside();
      if (token.kind == Kind::End || token.kind == Kind::ArrayEnd) return elements;
      if (token.kind == Kind::DictEnd) continue;
      const bool keep = claim_room(elements.size());
      PdfObject::Value element = value(token, depth);
      if (keep) elements.emplace_back(std::move(element));
    }
  }

  Dictionary dictionary(int depth) {
    Dictionary entries;
    for (;;) {
      const Token name = next_inside();
      if (name.kind == Kind::End || name.kind == Kind::DictEnd) return entries;
      if (name.kind != Kind::Name) continue;
      std::string key(name.bytes);
      const Token token = next_inside();
      if (token.kind == Kind::End) return entries;
      const bool keep = claim_room(entries.size());
      PdfObject object(value(token, depth));
      if (keep) entries.push_back({std::move(key), std::move(object)});
      if (token.kind == Kind::DictEnd) return entries;
    }
  }
};

}  // namespace

PdfObject parse_object(const Token& first, Lexer& lexer, References references, size_t& room) {
  return PdfObject(Parser{lexer, references, room}.value(first, 0));
}

}  // namespace ruze::content::pdf
