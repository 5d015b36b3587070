// The text of an XML part, by a table of what each format's elements mean. Any thread.
#pragma once

#include <string>
#include <string_view>

namespace ruze::content::xml {

// Up to two local element names.
struct Names {
  std::string_view first, second;

  bool contains(std::string_view name) const {
    return !name.empty() && (name == first || name == second);
  }
};

struct XmlRules {
  Names text;        // character data counts only inside these
  Names paragraph;   // ends a line, or a word inside a table cell
  Names cell;        // ends with a tab
  Names row;         // ends a line
  Names tab;         // a tab character; with attributes it defines a tab stop instead
  Names line_break;  // ends a line
  Names space;       // as many spaces as its attribute c says
  Names skip;        // everything inside is left out
};

inline constexpr XmlRules DOCX_RULES = {
    .text = {"t"},
    .paragraph = {"p"},
    .cell = {"tc"},
    .row = {"tr"},
    .tab = {"tab"},
    .line_break = {"br", "cr"},
    .skip = {"delText", "instrText"},
};
inline constexpr XmlRules PPTX_RULES = {
    .text = {"t"},
    .paragraph = {"p"},
    .cell = {"tc"},
    .row = {"tr"},
    .tab = {"tab"},
    .line_break = {"br"},
};
inline constexpr XmlRules ODF_RULES = {
    .text = {"p", "h"},
    .paragraph = {"p", "h"},
    .cell = {"table-cell"},
    .row = {"table-row"},
    .tab = {"tab"},
    .line_break = {"line-break"},
    .space = {"s"},
    .skip = {"tracked-changes"},
};

// Appends the part's text, and stops once `out` is full.
void xml_to_text(const XmlRules& rules, std::string_view part, std::string& out);

}  // namespace ruze::content::xml
