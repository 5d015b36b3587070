#include "ruze-content/pdf/object.h"

#include <algorithm>
#include <cmath>

namespace ruze::content::pdf {

Dictionary::Dictionary(std::vector<DictionaryEntry> entries) : entries_(std::move(entries)) {
  if (entries_.size() <= MAX_UNORDERED_SIZE) return;
  // The positions are put in order, not the entries, so that the last of each key comes first.
  std::vector<uint32_t> order(entries_.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::ranges::sort(order, [&](uint32_t left, uint32_t right) {
    const auto by_key = entries_[left].key <=> entries_[right].key;
    return by_key != 0 ? by_key < 0 : left > right;
  });
  // Then each entry goes where its position went, one cycle of places after another.
  for (uint32_t start = 0; start < order.size(); ++start) {
    if (order[start] == start) continue;
    DictionaryEntry first = std::move(entries_[start]);
    uint32_t place = start;
    for (uint32_t from = order[place]; from != start; place = from, from = order[place]) {
      entries_[place] = std::move(entries_[from]);
      order[place] = place;
    }
    entries_[place] = std::move(first);
    order[place] = place;
  }
  const auto duplicates = std::ranges::unique(entries_, {}, &DictionaryEntry::key);
  entries_.erase(duplicates.begin(), duplicates.end());
}

const PdfObject* Dictionary::find(std::string_view key) const {
  if (entries_.size() <= MAX_UNORDERED_SIZE) {
    for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry) {
      if (entry->key == key) return &entry->value;
    }
    return nullptr;
  }
  const auto found = std::ranges::lower_bound(
      entries_, key, {}, [](const DictionaryEntry& entry) { return std::string_view(entry.key); });
  return found != entries_.end() && found->key == key ? &found->value : nullptr;
}

std::optional<int64_t> PdfObject::as_int() const {
  if (const auto* integer = as<int64_t>()) return *integer;
  const std::optional<double> number = as_number();
  if (!number) return std::nullopt;
  if (std::abs(*number) >= 0x1p63) return *number < 0 ? INT64_MIN : INT64_MAX;
  return static_cast<int64_t>(*number);
}

std::optional<double> PdfObject::as_number() const {
  if (const auto* integer = as<int64_t>()) return static_cast<double>(*integer);
  if (const auto* real = as<double>(); real && std::isfinite(*real)) return *real;
  return std::nullopt;
}

std::string_view PdfObject::name() const {
  const auto* found = as<Name>();
  return found ? found->bytes : std::string_view();
}

std::span<const PdfObject> PdfObject::elements() const {
  const auto* array = as<Array>();
  return array ? *array : std::span<const PdfObject>();
}

Dictionary PdfObject::take_dictionary() && {
  auto* dictionary = std::get_if<Dictionary>(&value_);
  return dictionary ? std::move(*dictionary) : Dictionary();
}

const PdfObject* PdfObject::find(std::string_view key) const {
  if (const auto* stream = as<PdfStream>()) return stream->dictionary.find(key);
  const auto* dictionary = as<Dictionary>();
  return dictionary ? dictionary->find(key) : nullptr;
}

const PdfObject& PdfObject::operator[](std::string_view key) const {
  const PdfObject* value = find(key);
  return value ? *value : null_object();
}

const PdfObject& null_object() {
  // Never destroyed: an abandoned worker may still be running when the process ends.
  static const auto* const null = new PdfObject();
  return *null;
}

const PdfObject& element_at(std::span<const PdfObject> elements, size_t index) {
  return index < elements.size() ? elements[index] : null_object();
}

}  // namespace ruze::content::pdf
