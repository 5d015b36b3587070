#include "ruze-content/pdf/pdf.h"

#include <algorithm>

#include "ruze-content/pdf/decoders.h"
#include "ruze-content/pdf/filters.h"
#include "ruze-content/pdf/interpreter.h"
#include "ruze-content/pdf/pages.h"
#include "ruze-content/pdf/scan.h"

namespace ruze::content::pdf {
namespace {

// Images, fonts and other streams that are not page contents have one of these.
constexpr std::string_view NON_CONTENT_KEYS[] = {"Type", "Subtype", "Length1", "Length2", "Width"};

class TextReader {
 public:
  TextReader(PdfDocument& document, TextOutput& output)
      : document_(document), fonts_(document), output_(output) {}

  void read_pages(const std::vector<Page>& pages) {
    for (const Page& page : pages) {
      if (!done()) read_page(page);
    }
  }

  // The last resort, for a file without pages: whatever streams look like page contents.
  void read_loose_streams() {
    const std::vector<uint32_t> numbers = document_.object_numbers();
    for (size_t i = 0; i < std::min(numbers.size(), MAX_LOOSE_OBJECTS) && !done(); ++i) {
      const PdfObject& object = document_.object(numbers[i]);
      const auto has_key = [&](std::string_view key) { return object.find(key) != nullptr; };
      if (!object.as<PdfStream>() || std::ranges::any_of(NON_CONTENT_KEYS, has_key)) continue;
      const std::optional<Decoded> decoded = decode_stream(document_, object);
      const std::string_view content = decoded ? std::string_view(decoded->bytes) : "";
      if (!content.contains("BT") || !(content.contains("Tj") || content.contains("TJ"))) continue;
      ContentInterpreter(document_, fonts_, output_).run_content_stream(content, null_object());
      output_.push_break('\n');
    }
  }

 private:
  bool done() const { return output_.full() || document_.stopped(); }

  void read_page(const Page& page) {
    ContentInterpreter interpreter(document_, fonts_, output_);
    const PdfObject& contents = document_.resolve(*page.dictionary, "Contents");
    Decoded content = decode_stream(document_, contents).value_or(Decoded{});
    const PdfObject* alone = nullptr;  // the part that `content` is, when it is one part alone
    for (const PdfObject& element : contents.elements()) {
      const PdfObject& stream = document_.resolve(element);
      // Parts are joined because an operand may span two, but not without end: a small file can
      // name one huge part again and again. Named again at once, such a part is read again as it
      // was decoded.
      if (content.bytes.size() >= MAX_DECODED_SIZE) {
        interpreter.run_content_stream(content.bytes, *page.resources);
        if (&stream == alone && !done() && count_read_again(document_, content.bytes)) continue;
        discard(content);
        alone = nullptr;
      }
      if (done()) break;
      std::optional<Decoded> part = decode_stream(document_, stream);
      if (!part) continue;
      // The first part is taken as it is: a line feed at the end of the content would change
      // nothing, and copying a large part costs as much as decoding it.
      if (content.bytes.empty()) {
        content = std::move(*part);
        alone = &stream;
        continue;
      }
      if (!reserve_held(content.bytes, part->bytes.size() + 1, content.held)) break;
      (content.bytes += '\n').append(part->bytes);
      alone = nullptr;
    }
    interpreter.run_content_stream(content.bytes, *page.resources);
    output_.push_break('\n');
  }

  PdfDocument& document_;
  FontCache fonts_;
  TextOutput& output_;
};

}  // namespace

Result<std::string> extract_pdf_text(std::string_view bytes, size_t text_cap,
                                     const StopFlag& stop) {
  PdfDocument document(bytes, stop);
  scan_objects(document);
  if (document.stopped()) return timed_out();
  if (document.object_count() == 0) return fail("pdf: no objects found");
  const Trailer trailer = read_trailers(document);
  if (trailer.encrypted) return fail("encrypted");
  unpack_object_streams(document);

  TextOutput output(text_cap);
  TextReader reader(document, output);
  const std::vector<Page> pages = find_pages(document, trailer.root);
  if (pages.empty()) {
    reader.read_loose_streams();
  } else {
    reader.read_pages(pages);
  }
  if (document.stopped()) return timed_out();
  return std::move(output).finish();
}

}  // namespace ruze::content::pdf
