// A forgiving pull reader for the XML parts of office documents. It validates nothing and copies
// nothing: any bytes give events until `End`. A reader belongs to one thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ruze-content/extract/markup_syntax.h"

namespace ruze::content::xml {

struct XmlEvent {
  enum class Kind { StartTag, EndTag, Text, CData, End };

  Kind kind = Kind::End;
  std::string_view name;     // of a tag, with its prefix
  std::string_view content;  // raw: the attributes of a start tag, or character data
  bool self_closing = false;
};

struct XmlReader {
  std::string_view rest;  // borrowed
};

// Comments, processing instructions and declarations are passed over.
XmlEvent next_event(XmlReader& reader);

// Hands each event of `part` to the handler, tags by their local name, until `done()`.
template <class Handler, class Done>
void read_events(std::string_view part, Handler& handler, Done done) {
  for (XmlReader reader{part}; !done();) {
    const XmlEvent event = next_event(reader);
    switch (event.kind) {
      case XmlEvent::Kind::StartTag:
        handler.on_start_tag(markup::local_name(event.name), event);
        break;
      case XmlEvent::Kind::EndTag:
        handler.on_end_tag(markup::local_name(event.name));
        break;
      case XmlEvent::Kind::Text:
      case XmlEvent::Kind::CData:
        handler.on_character_data(event);
        break;
      case XmlEvent::Kind::End:
        return;
    }
  }
}

// The decoded value of the first attribute whose local name is the one letter `wanted`.
std::optional<std::string> attr_value(std::string_view attributes, char wanted);

// Appends what a `Text` or `CData` event stands for, as valid UTF-8, as far as a text can hold it.
void append_character_data(const XmlEvent& event, std::string& out);

// How many elements of some sort are open. An end tag too many does no harm.
class Depth {
 public:
  void enter() { ++depth_; }
  void leave() { depth_ -= inside() ? 1 : 0; }
  bool inside() const { return depth_ > 0; }

 private:
  size_t depth_ = 0;
};

}  // namespace ruze::content::xml
