// The values that a PDF file is made of. They own their content and may be read on any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ruze::content::pdf {

class PdfObject;

struct Null {};
struct Name {
  std::string bytes;
};
struct String {
  std::string bytes;
};
// The generation plays no part: an object is known by its number alone.
struct Reference {
  uint32_t number;
};
using Array = std::vector<PdfObject>;

struct DictionaryEntry;
using Dictionary = std::vector<DictionaryEntry>;  // in file order, duplicates included

struct PdfStream {
  Dictionary dictionary;
  // Where the raw data lies in the file, which is far smaller than 4 GiB.
  uint32_t start;
  uint32_t end;
};

class PdfObject {
 public:
  using Value = std::variant<Null, bool, int64_t, double, Name, String, Array, Dictionary,
                             Reference, PdfStream>;

  PdfObject() = default;
  // Defined where `DictionaryEntry` is complete, as Clang needs it to be.
  explicit PdfObject(Value value);

  // The value if it is a `T`, else null.
  template <class T>
  const T* as() const {
    return std::get_if<T>(&value_);
  }

  // An integer, or a finite real number cut toward zero and clamped.
  std::optional<int64_t> as_int() const;
  // An integer, or a finite real number.
  std::optional<double> as_number() const;
  // Empty for whatever is not a name.
  std::string_view name() const;
  // Empty for whatever is not an array.
  std::span<const PdfObject> elements() const;

  // Empty for whatever is not a dictionary.
  Dictionary take_dictionary() &&;

  // The value of `key` in a dictionary or a stream's dictionary, else null. Of duplicate keys the
  // last counts.
  const PdfObject* find(std::string_view key) const;
  // The same, with the null object for what is missing.
  const PdfObject& operator[](std::string_view key) const;

 private:
  Value value_;
};

struct DictionaryEntry {
  std::string key;
  PdfObject value;
};

inline PdfObject::PdfObject(Value value) : value_(std::move(value)) {}

// Stands in for whatever is missing.
const PdfObject& null_object();

// The null object beyond the end.
const PdfObject& element_at(std::span<const PdfObject> elements, size_t index);

}  // namespace ruze::content::pdf
