// The values of size: and of the date modifiers, such as ">1.5mb", "huge", "lastweek" and
// "2024-01..2024-03". Any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>

namespace ruze::core {

// Local time minus UTC, which the application keeps current. Relative dates and the log follow it.
inline std::atomic<int32_t> log_utc_offset_minutes = 0;

}  // namespace ruze::core

namespace ruze::core::query {

// Bytes, both ends included. Matches nothing when `min` is above `max`.
struct SizeRange {
  uint64_t min;
  uint64_t max;
};

// File times, `to` excluded.
struct DateRange {
  int64_t from;
  int64_t to;
};

// What relative dates are relative to.
struct LocalDay {
  int64_t today;           // the local date, in days since 1970-01-01
  int64_t offset_seconds;  // local time minus UTC
};

LocalDay read_clock();

struct InvalidValue {};

// A range; nothing when the value does not say anything yet (">"); or invalid.
template <class Range>
using Filter = std::expected<std::optional<Range>, InvalidValue>;

Filter<SizeRange> parse_size_filter(std::string_view value);
Filter<DateRange> parse_comparison(std::string_view value, const LocalDay& now);

}  // namespace ruze::core::query
