#include "ruze-content/pdf/interpreter.h"

#include <algorithm>

#include "ruze-content/pdf/filters.h"

namespace ruze::content::pdf {
namespace {

constexpr size_t MATRIX_SIZE = 6;

double number(const PdfObject& operand) { return operand.as_number().value_or(0); }

Matrix operand_matrix(const Operands& o) {
  return {number(o[0]), number(o[1]), number(o[2]), number(o[3]), number(o[4]), number(o[5])};
}

Matrix form_matrix(std::span<const PdfObject> elements) {
  if (elements.size() != MATRIX_SIZE) return {};
  const auto at = [&](size_t i, double usual) { return elements[i].as_number().value_or(usual); };
  return {at(0, 1), at(1, 0), at(2, 0), at(3, 1), at(4, 0), at(5, 0)};
}

bool is_operator(const Token& token) {
  return token.kind == Token::Kind::Keyword && token.bytes != "null" && token.bytes != "true" &&
         token.bytes != "false";
}

// The image's data is binary and has no length: only "EI" as a word of its own ends it.
void skip_inline_image(Lexer& lexer) {
  for (Token token = lexer.next_token(); !token.is_keyword("ID"); token = lexer.next_token()) {
    if (token.kind == Token::Kind::End) return;
  }
  const std::string_view data = lexer.rest();
  size_t end = 1;
  while ((end = data.find("EI", end)) != std::string_view::npos) {
    if (is_space(data[end - 1]) && ends_word(data, end + 2)) break;
    end += 2;
  }
  lexer.seek(lexer.position() + (end == std::string_view::npos ? data.size() : end + 2));
}

}  // namespace

ContentInterpreter::ContentInterpreter(PdfDocument& document, FontCache& fonts, TextOutput& output)
    : document_(document), fonts_(fonts), output_(output), typesetter_(output, document.stop()) {
  typesetter_.style.font = fonts.default_font();
}

void ContentInterpreter::run_content_stream(std::string_view content, const PdfObject& resources,
                                            int form_depth) {
  Held strings = room_for_strings(content);
  if (strings.size() == content.size()) run_with_room(content, resources, form_depth);
}

// The lexer may copy a string as long as the content itself. Nothing is taken when the document's
// memory cannot hold that.
Held ContentInterpreter::room_for_strings(std::string_view content) {
  Held strings(document_.memory());
  return strings.take(content.size()) ? std::move(strings) : Held();
}

void ContentInterpreter::run_with_room(std::string_view content, const PdfObject& resources,
                                       int form_depth) {
  Lexer lexer(content, document_.stop());
  // Only operators add to the output, so it is asked whether it is full after each of them.
  if (output_.full()) return;
  for (Operands operands(document_.memory());;) {
    const Token token = lexer.next_token();
    if (token.kind == Token::Kind::End) return;
    if (!is_operator(token)) {
      if (operands.size() == MAX_OPERANDS) operands.clear();
      operands.read(token, lexer);
      continue;
    }
    if (token.bytes == "BI") {
      skip_inline_image(lexer);
    } else if (token.bytes == "Do" && operands[0].as<Name>()) {
      const PdfObject& xobjects = document_.resolve(resources, "XObject");
      const PdfObject& xobject = document_.resolve(xobjects, operands[0].name());
      operands.clear();  // or every level of forms would hold on to its own
      run_form(xobject, resources, form_depth);
    } else {
      run_operator(token.bytes, operands, resources);
    }
    operands.clear();
    if (output_.full()) return;
  }
}

void ContentInterpreter::run_operator(std::string_view name, const Operands& operands,
                                      const PdfObject& resources) {
  Matrix& ctm = typesetter_.placement.ctm;
  if (name.size() == 2 && name[0] == 'T') {
    run_text_operator(name[1], operands, resources);
  } else if (name == "q" && saved_ctms_.size() < MAX_SAVED_CTMS) {
    saved_ctms_.push_back(ctm);
  } else if (name == "Q" && !saved_ctms_.empty()) {
    ctm = saved_ctms_.back();
    saved_ctms_.pop_back();
  } else if (name == "cm" && operands.size() >= MATRIX_SIZE) {
    ctm = concat_matrix(operand_matrix(operands), ctm);
  } else if (name == "BT") {
    typesetter_.start_line({});
  } else if (name == "'") {
    typesetter_.next_line();
    show(operands[0]);
  } else if (name == "\"") {
    typesetter_.style.word_spacing = number(operands[0]);
    typesetter_.style.character_spacing = number(operands[1]);
    typesetter_.next_line();
    show(operands[2]);
  }
}

// The operators Tc, Tw and so on, by their second letter.
void ContentInterpreter::run_text_operator(char letter, const Operands& operands,
                                           const PdfObject& resources) {
  TextStyle& style = typesetter_.style;
  const double first = number(operands[0]), second = number(operands[1]);
  switch (letter) {
    case 'c':
      style.character_spacing = first;
      return;
    case 'w':
      style.word_spacing = first;
      return;
    case 'z':
      style.horizontal_scaling = first / 100;
      return;
    case 'L':
      style.leading = first;
      return;
    case 'f':
      if (operands[0].as<Name>()) style.font = fonts_.get_font(resources, operands[0].name());
      if (second != 0) style.font_size = second;
      return;
    case 'D':
      style.leading = -second;
      [[fallthrough]];
    case 'd':
      return typesetter_.move_line(first, second);
    case 'm':
      if (operands.size() >= MATRIX_SIZE) typesetter_.start_line(operand_matrix(operands));
      return;
    case '*':
      return typesetter_.next_line();
    case 'j':
      return show(operands[0]);
    case 'J':
      return show_array(operands[0]);
    default:
      return;
  }
}

void ContentInterpreter::show(const PdfObject& operand) {
  if (const auto* string = operand.as<String>()) typesetter_.show_text(string->bytes);
}

void ContentInterpreter::show_array(const PdfObject& operand) {
  for (const PdfObject& element : operand.elements()) {
    if (output_.full()) return;
    if (const auto amount = element.as_number()) typesetter_.adjust(*amount);
    show(element);
  }
}

void ContentInterpreter::run_form(const PdfObject& form, const PdfObject& resources,
                                  int form_depth) {
  if (form_depth >= MAX_FORM_DEPTH || form_count_ >= MAX_FORMS) return;
  if (form["Subtype"].name() != "Form") return;
  const auto* stream = form.as<PdfStream>();
  const auto open = std::ranges::find(open_forms_, stream, &OpenForm::first);
  std::optional<Decoded> decoded;
  if (open == open_forms_.end()) {
    decoded = decode_stream(document_, form);
    if (!decoded) return;
  }
  const std::string_view content = decoded ? std::string_view(decoded->bytes) : open->second;
  // A form drawn within itself is read in the room for strings that its outer level took: that
  // level waits at this operator, and its lexer holds no long string between tokens. What is read
  // again counts as decoded again.
  const Held strings = decoded ? room_for_strings(content) : Held();
  if (strings.size() != (decoded ? content.size() : 0)) return;
  if (!decoded && !count_read_again(document_, content)) return;
  ++form_count_;

  const Placement outside = typesetter_.placement;
  const size_t saved_outside = saved_ctms_.size();
  const Matrix matrix = form_matrix(document_.resolve(form, "Matrix").elements());
  typesetter_.placement.ctm = concat_matrix(matrix, outside.ctm);
  const PdfObject* own_resources = form.find("Resources");
  open_forms_.emplace_back(stream, content);
  run_with_room(content, own_resources ? *own_resources : resources, form_depth + 1);
  open_forms_.pop_back();
  typesetter_.placement = outside;
  if (saved_ctms_.size() > saved_outside) saved_ctms_.resize(saved_outside);
}

}  // namespace ruze::content::pdf
