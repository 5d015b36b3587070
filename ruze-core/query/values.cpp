#include "ruze-core/query/values.h"

#include <chrono>
#include <cmath>
#include <string>
#include <utility>

#include "ruze-base/ascii.h"
#include "ruze-base/file_time.h"
#include "ruze-base/result.h"
#include "ruze-base/strings.h"
#include "ruze-base/unicode.h"
#include "ruze-platform/clock.h"

namespace ruze::core::query {
namespace {

namespace chrono = std::chrono;

template <class T>
using Value = std::expected<T, InvalidValue>;
constexpr std::unexpected<InvalidValue> INVALID{InvalidValue{}};

template <class T, size_t N>
const T* find_word(const std::pair<std::string_view, T> (&table)[N], std::string_view word) {
  for (const auto& [known, value] : table) {
    if (ascii::equals_ignoring_case(word, known)) return &value;
  }
  return nullptr;
}

// What sizes and dates share: an operator before a value, or two values around "..".

enum class Operator { Equal, Less, AtMost, Greater, AtLeast };

std::pair<Operator, std::string_view> split_operator(std::string_view text) {
  constexpr std::pair<std::string_view, Operator> OPERATORS[] = {{">=", Operator::AtLeast},
                                                                 {"<=", Operator::AtMost},
                                                                 {"<", Operator::Less},
                                                                 {"=", Operator::Equal},
                                                                 {">", Operator::Greater}};
  for (const auto& [sign, meaning] : OPERATORS) {
    if (text.starts_with(sign)) return {meaning, trim(text.substr(sign.size()))};
  }
  return {Operator::Equal, text};
}

std::optional<std::pair<std::string_view, std::string_view>> split_range(std::string_view text) {
  const size_t dots = text.find("..");
  if (dots == std::string_view::npos) return std::nullopt;
  return std::pair(trim(text.substr(0, dots)), trim(text.substr(dots + 2)));
}

// Sizes.

constexpr uint64_t KIB = 1024, MIB = KIB * KIB, GIB = MIB * KIB, TIB = GIB * KIB;

constexpr std::pair<std::string_view, uint64_t> UNITS[] = {
    {"", 1},      {"b", 1},   {"k", KIB},  {"kb", KIB},  {"kib", KIB}, {"m", MIB},  {"mb", MIB},
    {"mib", MIB}, {"g", GIB}, {"gb", GIB}, {"gib", GIB}, {"t", TIB},   {"tb", TIB}, {"tib", TIB}};

constexpr std::pair<std::string_view, SizeRange> SIZE_WORDS[] = {
    {"empty", {0, 0}},
    {"tiny", {0, 10 * KIB}},
    {"small", {10 * KIB + 1, 100 * KIB}},
    {"medium", {100 * KIB + 1, MIB}},
    {"large", {MIB + 1, 16 * MIB}},
    {"huge", {16 * MIB + 1, 128 * MIB}},
    {"gigantic", {128 * MIB + 1, UINT64_MAX}}};

Value<uint64_t> parse_size(std::string_view text) {
  const std::string_view number = text.substr(0, text.find_first_not_of("0123456789."));
  const uint64_t* unit = find_word(UNITS, trim(text.substr(number.size())));
  if (!unit) return INVALID;
  if (number.contains('.')) {
    const auto fraction = parse_real(number);
    if (!fraction) return INVALID;
    const double bytes = std::round(*fraction * static_cast<double>(*unit));
    return bytes >= 0x1p64 ? UINT64_MAX : static_cast<uint64_t>(bytes);
  }
  const auto whole = parse_number<uint64_t>(number);
  if (!whole) return INVALID;
  return *whole > UINT64_MAX / *unit ? UINT64_MAX : *whole * *unit;
}

// Dates.

constexpr int64_t SECONDS_PER_DAY = 86'400;
constexpr int FIRST_YEAR = 1601;

// In days since 1970-01-01, `end` excluded.
struct DayRange {
  int64_t first;
  int64_t end;
};

enum class Period { Day, Week, Month, Year };

// A period, counted from the one that today lies in.
struct RelativeDate {
  Period period;
  int shift;
};

constexpr std::pair<std::string_view, RelativeDate> DATE_WORDS[] = {
    {"today", {Period::Day, 0}},        {"yesterday", {Period::Day, -1}},
    {"tomorrow", {Period::Day, 1}},     {"week", {Period::Week, 0}},
    {"thisweek", {Period::Week, 0}},    {"lastweek", {Period::Week, -1}},
    {"month", {Period::Month, 0}},      {"thismonth", {Period::Month, 0}},
    {"lastmonth", {Period::Month, -1}}, {"year", {Period::Year, 0}},
    {"thisyear", {Period::Year, 0}},    {"lastyear", {Period::Year, -1}}};

chrono::year_month_day civil_from_days(int64_t day) { return chrono::sys_days(chrono::days(day)); }

int64_t days_from_civil(chrono::year_month_day date) {
  return chrono::sys_days(date).time_since_epoch().count();
}

DayRange period_around(int64_t day, RelativeDate relative) {
  const chrono::year_month_day date = civil_from_days(day);
  const auto start = [&](int shift) -> int64_t {
    switch (relative.period) {
      case Period::Day:
        return day + shift;
      case Period::Week:
        return day - (chrono::weekday(date) - chrono::Monday).count() + 7 * shift;
      case Period::Month:
        return days_from_civil((date.year() / date.month() + chrono::months(shift)) / 1);
      case Period::Year:
        return days_from_civil((date.year() + chrono::years(shift)) / 1 / 1);
    }
    std::unreachable();
  };
  return {start(relative.shift), start(relative.shift + 1)};
}

// "2024", "2024-3" or "2024.03.07".
Value<DayRange> parse_absolute_date(std::string_view text) {
  constexpr Period PERIOD_OF_LAST_PART[] = {Period::Year, Period::Month, Period::Day};
  const std::string dashed = replace_all(replace_all(std::string(text), ".", "-"), "/", "-");
  const std::vector<std::string_view> parts = split(dashed, '-');
  unsigned numbers[] = {0, 1, 1};
  if (parts.size() > std::size(numbers)) return INVALID;
  for (size_t at = 0; at < parts.size(); ++at) {
    const auto number = parse_number<unsigned>(parts[at]);
    if (!number || (at == 0 ? parts[at].size() != 4 : parts[at].size() > 2)) return INVALID;
    numbers[at] = *number;
  }
  const auto date = chrono::year(numbers[0]) / chrono::month(numbers[1]) / chrono::day(numbers[2]);
  if (!date.ok() || date.year() < chrono::year(FIRST_YEAR)) return INVALID;
  return period_around(days_from_civil(date), {PERIOD_OF_LAST_PART[parts.size() - 1], 0});
}

// The offset of now serves for every date, also across a change to or from summer time.
Value<DateRange> parse_date(std::string_view text, const LocalDay& now) {
  const RelativeDate* word = find_word(DATE_WORDS, text);
  const DayRange days = word ? period_around(now.today, *word) : TRY(parse_absolute_date(text));
  const auto midnight = [&](int64_t day) {
    return (day * SECONDS_PER_DAY - now.offset_seconds) * TICKS_PER_SECOND + UNIX_EPOCH_TICKS;
  };
  return DateRange{midnight(days.first), midnight(days.end)};
}

}  // namespace

LocalDay read_clock() {
  const int64_t unix_seconds =
      (platform::current_file_time() - UNIX_EPOCH_TICKS) / TICKS_PER_SECOND;
  const int64_t offset_seconds = int64_t{log_utc_offset_minutes} * 60;
  return {chrono::floor<chrono::days>(chrono::seconds(unix_seconds + offset_seconds)).count(),
          offset_seconds};
}

Filter<SizeRange> parse_size_filter(std::string_view value) {
  value = trim(value);
  if (const SizeRange* word = find_word(SIZE_WORDS, value)) return *word;
  if (const auto sides = split_range(value)) {
    const uint64_t min = sides->first.empty() ? 0 : TRY(parse_size(sides->first));
    const uint64_t max = sides->second.empty() ? UINT64_MAX : TRY(parse_size(sides->second));
    return SizeRange{min, max};
  }
  const auto [comparison, operand] = split_operator(value);
  if (operand.empty()) return std::nullopt;
  const uint64_t size = TRY(parse_size(operand));
  switch (comparison) {
    case Operator::Equal:
      return SizeRange{size, size};
    case Operator::Less:
      return size == 0 ? SizeRange{1, 0} : SizeRange{0, size - 1};
    case Operator::AtMost:
      return SizeRange{0, size};
    case Operator::Greater:
      return SizeRange{size == UINT64_MAX ? size : size + 1, UINT64_MAX};
    case Operator::AtLeast:
      return SizeRange{size, UINT64_MAX};
  }
  std::unreachable();
}

Filter<DateRange> parse_comparison(std::string_view value, const LocalDay& now) {
  value = trim(value);
  if (const auto sides = split_range(value)) {
    const int64_t from = sides->first.empty() ? INT64_MIN : TRY(parse_date(sides->first, now)).from;
    const int64_t to = sides->second.empty() ? INT64_MAX : TRY(parse_date(sides->second, now)).to;
    return DateRange{from, to};
  }
  const auto [comparison, operand] = split_operator(value);
  if (operand.empty()) return std::nullopt;
  const DateRange date = TRY(parse_date(operand, now));
  switch (comparison) {
    case Operator::Equal:
      return date;
    case Operator::Less:
      return DateRange{INT64_MIN, date.from};
    case Operator::AtMost:
      return DateRange{INT64_MIN, date.to};
    case Operator::Greater:
      return DateRange{date.to, INT64_MAX};
    case Operator::AtLeast:
      return DateRange{date.from, INT64_MAX};
  }
  std::unreachable();
}

}  // namespace ruze::core::query
