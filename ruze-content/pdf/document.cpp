#include "ruze-content/pdf/document.h"

#include <algorithm>
#include <utility>

#include "ruze-content/pdf/parser.h"

namespace ruze::content::pdf {
PdfObject ParseBudget::parse(std::string_view source, const StopFlag& stop, Held& held) {
  Lexer lexer(source.substr(0, bytes_), stop);
  PdfObject object = parse_object(lexer.next_token(), lexer, References::Allowed, held);
  bytes_ -= lexer.position();
  return object;
}

void PdfDocument::define(uint32_t number, std::string_view source) {
  // A chain's filters may be objects that this one replaces or defines.
  if (!chains_.empty()) chains_.clear();
  const auto found = objects_.find(number);
  if (found != objects_.end()) {
    found->second = {.unparsed = source};
  } else if (kept_.take(TABLE_ENTRY_SIZE)) {
    objects_.emplace(number, Slot{.unparsed = source});
  }
}

void PdfDocument::define(uint32_t number, PdfStream stream) {
  if (!chains_.empty()) chains_.clear();
  const auto found = objects_.find(number);
  if (found != objects_.end()) {
    found->second = {.object = PdfObject(std::move(stream))};
  } else if (kept_.take(TABLE_ENTRY_SIZE)) {
    objects_.emplace(number, Slot{.object = PdfObject(std::move(stream))});
  }
}

std::vector<uint32_t> PdfDocument::object_numbers() const {
  std::vector<uint32_t> numbers;
  numbers.reserve(objects_.size());
  for (const auto& [number, slot] : objects_) numbers.push_back(number);
  return numbers;
}

std::vector<const PdfObject*> PdfDocument::streams_of_type(std::string_view type) const {
  std::vector<const PdfObject*> streams;
  for (const auto& [number, slot] : objects_) {
    if (slot.object.as<PdfStream>() && slot.object["Type"].name() == type) {
      streams.push_back(&slot.object);
    }
  }
  std::ranges::sort(streams, {},
                    [](const PdfObject* stream) { return stream->as<PdfStream>()->start; });
  return streams;
}

const PdfObject& PdfDocument::object(uint32_t number) {
  const auto found = objects_.find(number);
  if (found == objects_.end()) return null_object();
  Slot& slot = found->second;
  if (!slot.unparsed.empty()) slot.object = parse(std::exchange(slot.unparsed, {}));
  return slot.object;
}

const FilterChain* PdfDocument::kept_chain(const PdfStream& stream) const {
  const auto found = chains_.find(&stream);
  return found == chains_.end() ? nullptr : &found->second;
}

const FilterChain& PdfDocument::keep_chain(const PdfStream& stream, FilterChain chain) {
  return chains_.insert_or_assign(&stream, std::move(chain)).first->second;
}

const PdfObject& PdfDocument::resolve(const PdfObject& start) {
  const PdfObject* current = &start;
  for (int followed = 0; const auto* reference = current->as<Reference>(); ++followed) {
    if (followed == MAX_REFERENCE_CHAIN) return null_object();
    current = &object(reference->number);
  }
  return *current;
}

}  // namespace ruze::content::pdf
