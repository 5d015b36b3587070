// Runs the operators of one page, as far as they bear on text and its place. On the document's
// thread.
#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "ruze-content/pdf/document.h"
#include "ruze-content/pdf/font.h"
#include "ruze-content/pdf/parser.h"
#include "ruze-content/pdf/typesetter.h"

namespace ruze::content::pdf {

class ContentInterpreter {
 public:
  ContentInterpreter(PdfDocument& document, FontCache& fonts, TextOutput& output);

  // Ends quietly when the output is full or the document is stopped.
  void run_content_stream(std::string_view content, const PdfObject& resources, int form_depth = 0);

 private:
  Held room_for_strings(std::string_view content);
  void run_with_room(std::string_view content, const PdfObject& resources, int form_depth);
  void run_operator(std::string_view name, const Operands& operands, const PdfObject& resources);
  void run_text_operator(char letter, const Operands& operands, const PdfObject& resources);
  void show(const PdfObject& operand);
  void show_array(const PdfObject& operand);
  void run_form(const PdfObject& form, const PdfObject& resources, int form_depth);

  PdfDocument& document_;
  FontCache& fonts_;
  const TextOutput& output_;
  Typesetter typesetter_;
  std::vector<Matrix> saved_ctms_;
  size_t form_count_ = 0;
  // The forms being run, innermost last, with their decoded content: a form that draws itself is
  // not decoded again.
  using OpenForm = std::pair<const PdfStream*, std::string_view>;
  std::vector<OpenForm> open_forms_;
};

}  // namespace ruze::content::pdf
