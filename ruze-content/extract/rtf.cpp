#include "ruze-content/extract/rtf.h"

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "ruze-base/ascii.h"
#include "ruze-base/utf.h"
#include "ruze-content/extract/budget.h"
#include "ruze-content/extract/encoding.h"
#include "ruze-content/extract/numbers.h"
#include "ruze-content/extract/text.h"

namespace ruze::content::rtf {
namespace {

using text::CodePage;

constexpr size_t MAX_WORD_SIZE = 32;
constexpr size_t MAX_PARAMETER_DIGITS = 10;
constexpr int32_t MAX_FALLBACK_COUNT = 16;
constexpr int32_t BALTIC_CODE_PAGE = 1257;
constexpr int32_t BALTIC_CHARSET = 186;

// What an entry of the font table takes: the map's node, and the allocator's header.
constexpr size_t FONT_ENTRY_SIZE = 64;

// A high surrogate waits for its partner in the text, as a character of a private-use plane.
constexpr char32_t FIRST_HIGH_SURROGATE = 0xD800;
constexpr char32_t FIRST_PLACEHOLDER = 0xF0000;

// clang-format off
constexpr std::string_view RTF_SKIP_DESTINATIONS[] = {
    "colortbl", "stylesheet", "pict", "info", "object", "objdata", "themedata",
    "colorschememapping", "latentstyles", "datastore", "xmlnsdecl", "listtable",
    "listoverridetable", "rsidtbl", "generator", "fldinst", "filetbl", "revtbl", "pgdsctbl",
    "mmathPr", "fontemb", "fontfile", "xmlopen", "bkmkstart", "bkmkend", "template", "userprops",
    "docvar", "nonshppict", "blipuid", "falt", "panose", "wgrffmtfilter", "operator", "author",
    "title", "subject", "keywords", "comment", "company", "creatim", "revtim", "printim", "buptim",
    "listtext", "pntext", "pntxta", "pntxtb", "shpinst",
};
// clang-format on

// Destinations that writers mark as ignorable although they hold the document's own text.
constexpr std::string_view KEPT_IGNORABLE_DESTINATIONS[] = {"footnote"};

struct CharacterWord {
  std::string_view name;
  char32_t character;
};

constexpr CharacterWord CHARACTER_WORDS[] = {
    {"par", '\n'},         {"row", '\n'},      {"line", '\n'},     {"sect", '\n'},
    {"page", '\n'},        {"tab", '\t'},      {"cell", '\t'},     {"emdash", 0x2014},
    {"endash", 0x2013},    {"lquote", 0x2018}, {"rquote", 0x2019}, {"ldblquote", 0x201C},
    {"rdblquote", 0x201D}, {"bullet", 0x2022}, {"emspace", ' '},   {"enspace", ' '},
    {"qmspace", ' '},
};

struct ControlWord {
  std::string_view name;
  std::optional<int32_t> parameter;
};

// How many of the first `max_size` bytes of `text` pass `test` in a row.
size_t run_size(std::string_view text, size_t max_size, bool (*test)(char32_t)) {
  text = text.substr(0, max_size);
  return std::ranges::find_if_not(text, test) - text.begin();
}

ControlWord take_control_word(std::string_view& rest) {
  ControlWord word{rest.substr(0, run_size(rest, MAX_WORD_SIZE, ascii::is_letter))};
  rest.remove_prefix(word.name.size());
  const size_t sign = rest.starts_with('-') ? 1 : 0;
  if (const size_t digits = run_size(rest.substr(sign), MAX_PARAMETER_DIGITS, ascii::is_digit)) {
    const int64_t value = *parse_number<int64_t>(rest.substr(0, sign + digits));
    word.parameter = std::clamp<int64_t>(value, INT32_MIN, INT32_MAX);
    rest.remove_prefix(sign + digits);
  }
  if (rest.starts_with(' ')) rest.remove_prefix(1);
  return word;
}

CodePage baltic_if(bool baltic) { return baltic ? CodePage::Baltic : CodePage::Western; }

void append_code_unit(std::string& out, char32_t unit) {
  if (is_high_surrogate(unit)) {
    unit += FIRST_PLACEHOLDER - FIRST_HIGH_SURROGATE;
  } else if (is_low_surrogate(unit) && !out.empty()) {
    const DecodedChar last = decode_utf8_before(out, out.size());
    const char32_t high = last.value - (FIRST_PLACEHOLDER - FIRST_HIGH_SURROGATE);
    if (is_high_surrogate(high)) {
      out.resize(out.size() - last.size);
      unit = combine_surrogates(high, unit);
    }
  }
  append_utf8(out, unit);
}

// What a closing brace restores.
struct RtfGroupState {
  int32_t uc = 1;  // how many fallback characters follow a Unicode escape
  bool skip = false;
  bool fonttbl = false;
  CodePage code_page = CodePage::Western;
};

class Converter {
 public:
  Converter(std::string_view bytes, size_t memory, std::string& out)
      : rest_(bytes), out_(out), memory_(memory), fonts_held_(memory_) {}

  void run() {
    while (!rest_.empty() && !is_full(out_)) {
      const char byte = take_byte();
      if (byte == '{') {
        if (saved_.size() < MAX_RTF_SAVED_GROUPS) saved_.push_back(group_);
      } else if (byte == '}') {
        close_group();
      } else if (byte == '\\') {
        on_escape();
      } else if (byte != '\n' && byte != '\r') {
        on_text_byte(byte);
      }
    }
  }

 private:
  char take_byte() {
    const char byte = rest_.front();
    rest_.remove_prefix(1);
    return byte;
  }

  void close_group() {
    pending_fallback_ = 0;
    if (saved_.empty()) return;
    group_ = saved_.back();
    saved_.pop_back();
  }

  void show(char32_t character) {
    if (!group_.skip) append_utf8(out_, character);
  }

  void on_text_byte(uint8_t byte) {
    if (pending_fallback_ > 0) {
      --pending_fallback_;
    } else {
      show(text::decode_codepage_byte(group_.code_page, byte));
    }
  }

  void on_escape() {
    if (rest_.empty()) return;
    if (ascii::is_letter(rest_.front())) return on_control_word(take_control_word(rest_));
    switch (const char symbol = take_byte()) {
      case '\\':
      case '{':
      case '}':
        return on_text_byte(symbol);
      case '\'':
        return on_hex_escape();
      case '_':
        return show('-');
      case '~':
        return show(0xA0);
      case '\n':
      case '\r':
        return show('\n');
      case '*':
        group_.skip = group_.skip || !starts_kept_destination();
        return;
      default:
        return;
    }
  }

  // Whether what follows "\*" is a destination that holds text of the document.
  bool starts_kept_destination() const {
    if (!rest_.starts_with('\\')) return false;
    const std::string_view rest = rest_.substr(1);
    const std::string_view name = rest.substr(0, run_size(rest, MAX_WORD_SIZE, ascii::is_letter));
    return std::ranges::count(KEPT_IGNORABLE_DESTINATIONS, name) > 0;
  }

  void on_hex_escape() {
    const auto byte = parse_unsigned<uint8_t>(rest_.substr(0, 2), 16);
    if (!byte || rest_.size() < 2) return;
    rest_.remove_prefix(2);
    on_text_byte(*byte);
  }

  void on_control_word(const ControlWord& word) {
    const auto& [name, parameter] = word;
    if (name == "bin" && parameter) {
      rest_.remove_prefix(std::min<size_t>(std::max(*parameter, 0), rest_.size()));
    } else if (group_.fonttbl) {
      on_font_table_word(word);
    } else if (name == "fonttbl") {
      group_.skip = group_.fonttbl = true;
    } else if (name == "ansicpg" && parameter) {
      group_.code_page = default_code_page_ = baltic_if(*parameter == BALTIC_CODE_PAGE);
    } else if (name == "u" && parameter) {
      if (!group_.skip) append_code_unit(out_, *parameter < 0 ? *parameter + 0x10000 : *parameter);
      pending_fallback_ = group_.uc;
    } else if (name == "f" && parameter) {
      const auto font = fonts_.find(*parameter);
      group_.code_page = font == fonts_.end() ? default_code_page_ : font->second;
    } else if (name == "uc") {
      group_.uc = std::clamp(parameter.value_or(1), 0, MAX_FALLBACK_COUNT);
    } else if (!group_.skip) {
      on_visible_word(name);
    }
  }

  void on_font_table_word(const ControlWord& word) {
    const auto& [name, parameter] = word;
    if (name == "f") table_font_ = parameter;
    if (!table_font_ || !parameter) return;
    if (name == "fcharset") set_font(baltic_if(*parameter == BALTIC_CHARSET));
    if (name == "cpg") set_font(baltic_if(*parameter == BALTIC_CODE_PAGE));
  }

  // A font beyond what the budget holds keeps the document's code page.
  void set_font(CodePage code_page) {
    const auto found = fonts_.find(*table_font_);
    if (found != fonts_.end()) {
      found->second = code_page;
    } else if (fonts_held_.take(FONT_ENTRY_SIZE)) {
      fonts_.emplace(*table_font_, code_page);
    }
  }

  void on_visible_word(std::string_view name) {
    const auto* word = std::ranges::find(CHARACTER_WORDS, name, &CharacterWord::name);
    if (word == std::end(CHARACTER_WORDS)) {
      group_.skip = std::ranges::count(RTF_SKIP_DESTINATIONS, name) > 0;
      return;
    }
    if (word->character == '\n') text::pop_trailing(out_, " ");
    append_utf8(out_, word->character);
  }

  std::string_view rest_;
  std::string& out_;
  RtfGroupState group_;
  std::vector<RtfGroupState> saved_;
  int32_t pending_fallback_ = 0;  // characters that still stand in for the last Unicode escape
  CodePage default_code_page_ = CodePage::Western;
  MemoryBudget memory_;
  Held fonts_held_;
  std::map<int32_t, CodePage> fonts_;
  std::optional<int32_t> table_font_;  // the font that the font table is describing
};

}  // namespace

std::string rtf_to_text(std::string_view bytes) {
  return rtf_to_text(bytes, MemoryBudget::for_document(bytes.size()));
}

std::string rtf_to_text(std::string_view bytes, size_t memory) {
  std::string out;
  out.reserve(std::min(bytes.size(), MAX_TEXT_SIZE) / 2);
  Converter(bytes, memory, out).run();
  text::cut_to(out, MAX_TEXT_SIZE);
  return out;
}

}  // namespace ruze::content::rtf
