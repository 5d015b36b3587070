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

// The entries of a dictionary. A small one keeps them in file order, duplicates included; a large
// one keeps the last of each key alone, in order of the keys, so that a file cannot make each
// look-up cost as much as reading it: a page may have half a million fonts, each looked up again
// and again.
class Dictionary {
 public:
  Dictionary() = default;
  explicit Dictionary(std::vector<DictionaryEntry> entries);

  // Of duplicate keys, the last.
  const PdfObject* find(std::string_view key) const;

  // Up to this many, a look-up reads them all, which is as quick and takes nothing more.
  static constexpr size_t MAX_UNORDERED_SIZE = 16;
  // What putting `size` entries in order takes while it lasts.
  static constexpr size_t ordering_size(size_t size) {
    return size > MAX_UNORDERED_SIZE ? size * sizeof(uint32_t) : 0;
  }

 private:
  std::vector<DictionaryEntry> entries_;
};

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
  // Without the visit that replacing one value by another takes.
  PdfObject& operator=(int64_t integer);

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
inline PdfObject& PdfObject::operator=(int64_t integer) {
  value_ = integer;
  return *this;
}

// Stands in for whatever is missing.
const PdfObject& null_object();

// The null object beyond the end.
const PdfObject& element_at(std::span<const PdfObject> elements, size_t index);

}  // namespace ruze::content::pdf
