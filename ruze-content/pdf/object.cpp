#include "ruze-content/pdf/object.h"

#include <cmath>

namespace ruze::content::pdf {
namespace {

const PdfObject* dict_get(const Dictionary& dictionary, std::string_view key) {
  for (auto entry = dictionary.rbegin(); entry != dictionary.rend(); ++entry) {
    if (entry->key == key) return &entry->value;
  }
  return nullptr;
}

}  // namespace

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
  if (const auto* stream = as<PdfStream>()) return dict_get(stream->dictionary, key);
  const auto* dictionary = as<Dictionary>();
  return dictionary ? dict_get(*dictionary, key) : nullptr;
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
