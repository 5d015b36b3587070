#include "ruze-content/extract/workbook.h"

#include "ruze-base/unicode.h"
#include "ruze-content/extract/numbers.h"
#include "ruze-content/extract/text.h"
#include "ruze-content/extract/xml.h"

namespace ruze::content::office {
namespace {

constexpr size_t MAX_FETCHED = 8 * MAX_TEXT_SIZE;

class SharedStringsReader {
 public:
  explicit SharedStringsReader(SharedStrings& strings) : strings_(strings) {}

  void on_start_tag(std::string_view name, const xml::XmlEvent& tag) {
    if (tag.self_closing) {
      if (name == "si") strings_.add("");
    } else if (name == "si") {
      current_.clear();
      in_string_ = true;
    } else if (xml::Depth* depth = depth_of(name)) {
      depth->enter();
    }
  }

  void on_end_tag(std::string_view name) {
    if (name == "si") {
      if (in_string_) strings_.add(current_);
      in_string_ = false;
    } else if (xml::Depth* depth = depth_of(name)) {
      depth->leave();
    }
  }

  void on_character_data(const xml::XmlEvent& event) {
    if (in_string_ && text_.inside() && !phonetic_.inside()) append_character_data(event, current_);
  }

 private:
  xml::Depth* depth_of(std::string_view name) {
    if (name == "t") return &text_;
    return name == "rPh" || name == "phoneticPr" ? &phonetic_ : nullptr;
  }

  SharedStrings& strings_;
  std::string current_;
  bool in_string_ = false;
  xml::Depth text_, phonetic_;
};

class SheetReader {
 public:
  SheetReader(SharedStrings& shared, std::string& out) : shared_(shared), out_(out) {}

  void on_start_tag(std::string_view name, const xml::XmlEvent& tag) {
    if (tag.self_closing) return;
    if (name == "c") {
      type_ = xml::attr_value(tag.content, 't').value_or("");
      captured_.clear();
      in_cell_ = true;
    } else if ((name == "v" && in_cell_) || (name == "t" && in_inline_string_)) {
      capture_.enter();
    } else if (name == "is" && in_cell_) {
      in_inline_string_ = true;
    } else if (name == "rPh") {
      phonetic_.enter();
    }
  }

  void on_end_tag(std::string_view name) {
    if (name == "c") {
      end_cell();
    } else if (name == "v" || name == "t") {
      capture_.leave();
    } else if (name == "row") {
      text::push_break(out_, '\n');
    } else if (name == "is") {
      in_inline_string_ = false;
    } else if (name == "rPh") {
      phonetic_.leave();
    }
  }

  void on_character_data(const xml::XmlEvent& event) {
    if (capture_.inside() && !phonetic_.inside()) append_character_data(event, captured_);
  }

 private:
  void end_cell() {
    const std::string_view value = in_cell_ ? cell_value() : "";
    if (!value.empty()) out_.append(value) += '\t';
    in_cell_ = in_inline_string_ = false;
    capture_ = {};
  }

  std::string_view cell_value() {
    if (type_ == "inlineStr") return captured_;
    const std::string_view value = trim(captured_);
    if (type_ == "s") return shared_.fetch(parse_unsigned<size_t>(value).value_or(SIZE_MAX));
    if (type_ == "b" && value == "0") return "FALSE";
    if (type_ == "b" && value == "1") return "TRUE";
    return value;
  }

  SharedStrings& shared_;
  std::string& out_;
  std::string type_, captured_;
  bool in_cell_ = false, in_inline_string_ = false;
  xml::Depth capture_, phonetic_;
};

}  // namespace

void SharedStrings::add(std::string_view text) {
  // Both buffers may have as much again to spare while they grow.
  full_ = full_ || !held_.take(2 * (text.size() + sizeof(uint32_t)));
  if (full_) return;
  texts_.append(text);
  starts_.push_back(static_cast<uint32_t>(texts_.size()));
}

std::string_view SharedStrings::fetch(size_t index) {
  if (index >= starts_.size() - 1 || fetched_ >= MAX_FETCHED) return {};
  const size_t size = starts_[index + 1] - starts_[index];
  fetched_ += size;
  return std::string_view(texts_).substr(starts_[index], size);
}

SharedStrings read_shared_strings(std::string_view part, MemoryBudget& memory) {
  SharedStrings strings(memory);
  SharedStringsReader reader(strings);
  xml::read_events(part, reader, [] { return false; });
  return strings;
}

void append_sheet(std::string_view part, SharedStrings& shared, std::string& out) {
  SheetReader reader(shared, out);
  xml::read_events(part, reader, [&] { return is_full(out); });
}

}  // namespace ruze::content::office
