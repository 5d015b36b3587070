#include "ruze-content/extract/xml_text.h"

#include <algorithm>

#include "ruze-content/extract/limits.h"
#include "ruze-content/extract/markup_syntax.h"
#include "ruze-content/extract/numbers.h"
#include "ruze-content/extract/text.h"
#include "ruze-content/extract/xml.h"

namespace ruze::content::xml {
namespace {

constexpr size_t MAX_SPACES = 64;

size_t space_count(std::string_view attributes) {
  const auto count = parse_unsigned<size_t>(attr_value(attributes, 'c').value_or(""));
  return std::min(count.value_or(1), MAX_SPACES);
}

class Converter {
 public:
  Converter(const XmlRules& rules, std::string& out) : rules_(rules), out_(out) {}

  void on_start_tag(std::string_view name, const XmlEvent& tag) {
    if (skip_.inside() || rules_.skip.contains(name)) {
      if (!tag.self_closing) skip_.enter();
      return;
    }
    if (rules_.tab.contains(name) && strip_leading(tag.content, markup::SPACES).empty()) {
      out_ += '\t';
    } else if (rules_.line_break.contains(name)) {
      text::push_break(out_, '\n');
    } else if (rules_.space.contains(name)) {
      out_.append(space_count(tag.content), ' ');
    }
    if (tag.self_closing) return on_end_element(name);
    if (rules_.text.contains(name)) text_.enter();
    if (rules_.cell.contains(name)) cell_.enter();
  }

  void on_end_tag(std::string_view name) {
    if (skip_.inside()) return skip_.leave();
    if (rules_.text.contains(name)) text_.leave();
    if (rules_.cell.contains(name)) cell_.leave();
    on_end_element(name);
  }

  void on_character_data(const XmlEvent& event) {
    if (text_.inside() && !skip_.inside()) append_character_data(event, out_);
  }

 private:
  void on_end_element(std::string_view name) {
    if (rules_.cell.contains(name)) {
      text::pop_trailing(out_, " ");
      if (!out_.empty()) out_ += '\t';
    } else if (rules_.row.contains(name)) {
      text::push_break(out_, '\n');
    } else if (rules_.paragraph.contains(name)) {
      text::push_break(out_, cell_.inside() ? ' ' : '\n');
    }
  }

  const XmlRules& rules_;
  std::string& out_;
  Depth skip_, text_, cell_;
};

}  // namespace

void xml_to_text(const XmlRules& rules, std::string_view part, std::string& out) {
  Converter converter(rules, out);
  read_events(part, converter, [&] { return is_full(out); });
}

}  // namespace ruze::content::xml
