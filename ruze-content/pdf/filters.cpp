#include "ruze-content/pdf/filters.h"

#include <algorithm>
#include <utility>

#include "ruze-content/pdf/decoders.h"
#include "ruze-content/pdf/lexer.h"

namespace ruze::content::pdf {
namespace {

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

constexpr size_t MAX_UNKEPT_FILTERS = 8;
// What a kept chain takes: its entry in the document's table, and each run with room to spare.
constexpr size_t KEPT_CHAIN_SIZE = 96;
constexpr size_t FILTER_RUN_SIZE = 2 * sizeof(FilterRun);

// Filter and DecodeParms each hold one value, or an array of them.
std::span<const PdfObject> one_or_many(const PdfObject& value) {
  return value.as<Array>() ? value.elements() : std::span(&value, 1);
}

bool has_parameters(Filter filter) { return filter == Filter::Flate || filter == Filter::Lzw; }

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

// Nothing when one of the filters is unknown. A chain to be kept takes its memory from `budget`,
// and is nothing when that refuses.
FilterChain read_chain(PdfDocument& document, const PdfObject& stream,
                       std::span<const PdfObject> filters, MemoryBudget* budget) {
  FilterChain chain{.runs = std::vector<FilterRun>(), .held = budget ? Held(*budget) : Held()};
  const auto claim = [&](size_t size) { return !budget || chain.held.take(size); };
  if (!claim(KEPT_CHAIN_SIZE)) return {};
  const auto parameters = one_or_many(document.resolve(stream, "DecodeParms"));
  size_t position = 0;
  for (const PdfObject& element : filters) {
    const auto* name = document.resolve(element).as<Name>();
    if (!name) continue;
    const auto* known = std::ranges::find_if(FILTER_NAMES, [&](const FilterName& filter) {
      return name->bytes == filter.name || name->bytes == filter.abbreviation;
    });
    if (known == std::end(FILTER_NAMES)) return {.held = std::move(chain.held)};
    const FilterRun run{
        .filter = known->filter,
        .params = has_parameters(known->filter)
                      ? decode_parms(document, element_at(parameters, position))
                      : FilterParams(),
        .count = 1,
    };
    ++position;
    std::vector<FilterRun>& runs = *chain.runs;
    if (!runs.empty() && runs.back().filter == run.filter && runs.back().params == run.params) {
      ++runs.back().count;
    } else if (claim(FILTER_RUN_SIZE)) {
      runs.push_back(run);
    } else {
      return {.held = std::move(chain.held)};
    }
  }
  return chain;
}

// A chain of a few filters is read again at each decode, which costs nothing; a longer one is kept.
const FilterChain& filter_chain(PdfDocument& document, const PdfObject& stream,
                                FilterChain& unkept) {
  const PdfStream& extent = *stream.as<PdfStream>();
  if (const FilterChain* kept = document.kept_chain(extent)) return *kept;
  const auto filters = one_or_many(document.resolve(stream, "Filter"));
  if (filters.size() <= MAX_UNKEPT_FILTERS) {
    return unkept = read_chain(document, stream, filters, nullptr);
  }
  return document.keep_chain(extent, read_chain(document, stream, filters, &document.memory()));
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
  FilterChain unkept;
  const FilterChain& chain = filter_chain(document, stream, unkept);
  if (!chain.runs) return std::nullopt;

  std::string_view input = raw_data(document, stream);
  Decoded data{.held = Held(document.memory())};
  if (chain.runs->empty()) data.bytes = input.substr(0, document.memory().largest_output());
  for (const FilterRun& run : *chain.runs) {
    for (size_t i = 0; i < run.count; ++i) {
      std::optional<std::string> output =
          apply_filter(run.filter, input, run.params,
                       std::min(MAX_DECODED_SIZE, document.memory().largest_output()));
      if (!output || document.stopped()) return std::nullopt;
      // A filter that gives back what it was given, as one given nothing does, would do so again.
      const bool unchanged = *output == input;
      data.bytes = std::move(*output);
      input = data.bytes;
      data.held.release();
      if (!data.held.take(data.bytes.size())) return std::nullopt;
      if (unchanged) break;
    }
  }
  if (chain.runs->empty() && !data.held.take(data.bytes.size())) return std::nullopt;
  if (!document.count_decoded(data.bytes.size())) return std::nullopt;
  return data;
}

bool count_read_again(PdfDocument& document, std::string_view bytes) {
  return document.may_decode() && !document.stopped() && document.count_decoded(bytes.size());
}

std::optional<size_t> stream_end_after(std::string_view file, size_t start, int64_t length) {
  if (length < 0 || std::cmp_greater(length, file.size() - start)) return std::nullopt;
  const size_t end = skip_spaces(file, start + length);
  if (end < file.size() && !file.substr(end).starts_with(END_STREAM)) return std::nullopt;
  return end;
}

}  // namespace ruze::content::pdf
