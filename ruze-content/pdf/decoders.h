// The stream filters that can stand between a file and its text. Damaged data gives what was
// decoded up to the damage, and no output is longer than `limit`, itself at most
// `MAX_DECODED_SIZE`. Any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ruze-content/extract/limits.h"

namespace ruze::content::pdf {

enum class Filter { Flate, Lzw, Ascii85, AsciiHex, RunLength };

struct FilterParams {
  int64_t predictor = 1;
  int64_t colors = 1;
  int64_t bits_per_component = 8;
  int64_t columns = 1;
  int64_t early_change = 1;

  bool operator==(const FilterParams&) const = default;
};

// One filter, named `count` times in a row with the same parameters: a chain of a million filters
// may be a few runs.
struct FilterRun {
  Filter filter;
  FilterParams params;
  size_t count;
};

// With or without a zlib header, sound or not. Nothing when not a byte could be decoded.
std::optional<std::string> decode_flate(std::string_view input, size_t limit = MAX_DECODED_SIZE);
std::string decode_lzw(std::string_view input, bool early_change, size_t limit = MAX_DECODED_SIZE);
std::string decode_ascii85(std::string_view input, size_t limit = MAX_DECODED_SIZE);
std::string decode_ascii_hex(std::string_view input, size_t limit = MAX_DECODED_SIZE);
std::string decode_run_length(std::string_view input, size_t limit = MAX_DECODED_SIZE);

// Undoes the PNG row filters, if the parameters ask for them.
std::string apply_predictor(std::string data, const FilterParams& params);

}  // namespace ruze::content::pdf
