#include "ruze-content/pdf/filters.h"

#include <algorithm>
#include <utility>

#include "ruze-content/pdf/decoders.h"
#include "ruze-content/pdf/lexer.h"

namespace ruze::content::pdf {
namespace {

enum class Filter { Flate, Lzw, Ascii85, AsciiHex, RunLength };

struct FilterName {
  std::string_view name;
  std::string_view abbreviation;
  Filter filter;
};

constexpr FilterName FILTER_NAMES[] = {
    {"FlateDecode", "Fl", Filter::Flate},         {"LZWDecode", "LZW", Filter::Lzw},
    {"ASCII85Decode", "A85", Filter::Ascii85},    {"ASCIIHexDecode", "AHx", Filter::AsciiHex},
    {"RunLengthDecode", "RL", Filter::RunLength},
};

// Filter and DecodeParms each hold one value, or an array of them.
std::span<const PdfObject> one_or_many(const PdfObject& value) {
  return value.as<Array>() ? value.elements() : std::span(&value, 1);
}

// Nothing when one of the filters is unknown.
std::optional<std::vector<Filter>> filter_chain(PdfDocument& document, const PdfObject& stream) {
  std::vector<Filter> chain;
  for (const PdfObject& element : one_or_many(document.resolve(stream, "Filter"))) {
    const auto* name = document.resolve(element).as<Name>();
    if (!name) continue;
    const auto* known = std::ranges::find_if(FILTER_NAMES, [&](const FilterName& filter) {
      return name->bytes == filter.name || name->bytes == filter.abbreviation;
    });
    if (known == std::end(FILTER_NAMES)) return std::nullopt;
    chain.push_back(known->filter);
  }
  return chain;
}

FilterParams decode_parms(PdfDocument& document, const PdfObject& dictionary) {
  FilterParams params;
  const auto read = [&](std::string_view key, int64_t& field) {
    field = document.resolve(dictionary, key).as_int().value_or(field);
  };
  read("Predictor", params.predictor);
  read("Colors", params.colors);
  read("BitsPerComponent", params.bits_per_component);
  read("Columns", params.columns);
  read("EarlyChange", params.early_change);
  return params;
}

// The scan could not follow a Length that is a reference; now it can be.
std::string_view raw_data(PdfDocument& document, const PdfObject& stream) {
  const PdfStream& extent = *stream.as<PdfStream>();
  const std::optional<int64_t> length = document.resolve(stream, "Length").as_int();
  const bool length_holds = length && stream_end_after(document.bytes(), extent.start, *length);
  return document.bytes().substr(extent.start, length_holds ? *length : extent.end - extent.start);
}

std::optional<std::string> apply_filter(Filter filter, std::string_view input,
                                        const FilterParams& params, size_t limit) {
  switch (filter) {
    case Filter::Flate: {
      std::optional<std::string> inflated = decode_flate(input, limit);
      if (!inflated) return std::nullopt;
      return apply_predictor(std::move(*inflated), params);
    }
    case Filter::Lzw:
      return apply_predictor(decode_lzw(input, params.early_change != 0, limit), params);
    case Filter::Ascii85:
      return decode_ascii85(input, limit);
    case Filter::AsciiHex:
      return decode_ascii_hex(input, limit);
    case Filter::RunLength:
      return decode_run_length(input, limit);
  }
  std::unreachable();
}

}  // namespace

std::optional<Decoded> decode_stream(PdfDocument& document, const PdfObject& object) {
  const PdfObject& stream = document.resolve(object);
  if (!stream.as<PdfStream>() || !document.may_decode() || document.stopped()) return std::nullopt;
  const auto chain = filter_chain(document, stream);
  if (!chain) return std::nullopt;
  const auto parameters = one_or_many(document.resolve(stream, "DecodeParms"));

  std::string_view input = raw_data(document, stream);
  Decoded data{.held = Held(document.memory())};
  if (chain->empty()) data.bytes = input.substr(0, document.memory().largest_output());
  for (size_t i = 0; i < chain->size(); ++i) {
    const FilterParams params = decode_parms(document, element_at(parameters, i));
    std::optional<std::string> output = apply_filter(
        (*chain)[i], input, params, std::min(MAX_DECODED_SIZE, document.memory().largest_output()));
    if (!output || document.stopped()) return std::nullopt;
    data.bytes = std::move(*output);
    input = data.bytes;
    data.held.release();
    if (!data.held.take(data.bytes.size())) return std::nullopt;
  }
  if (chain->empty() && !data.held.take(data.bytes.size())) return std::nullopt;
  if (!document.count_decoded(data.bytes.size())) return std::nullopt;
  return data;
}

std::optional<size_t> stream_end_after(std::string_view file, size_t start, int64_t length) {
  if (length < 0 || std::cmp_greater(length, file.size() - start)) return std::nullopt;
  const size_t end = skip_spaces(file, start + length);
  if (end < file.size() && !file.substr(end).starts_with(END_STREAM)) return std::nullopt;
  return end;
}

}  // namespace ruze::content::pdf
