// One PDF file while it is being read: its objects by number, and the budgets that keep a hostile
// file from taking unbounded time or memory. A document belongs to one thread.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ruze-base/stop_flag.h"
#include "ruze-content/extract/budget.h"
#include "ruze-content/pdf/decoders.h"
#include "ruze-content/pdf/object.h"

namespace ruze::content::pdf {

// Parses objects until a total of input is spent. Objects may overlap, so without a total a small
// file could have one huge object parsed a million times over: a million members of an object
// stream can all begin at one offset.
class ParseBudget {
 public:
  // Enough for every byte of the file twice.
  explicit ParseBudget(size_t file_size) : bytes_(2 * file_size + 16 * MIB) {}

  // The object with which `source` starts, what it keeps taken into `held`; the null object once
  // the input budget is spent.
  PdfObject parse(std::string_view source, const StopFlag& stop, Held& held);
  // For every byte of `source` once more: an object stream, whose members do not overlap.
  void allow(std::string_view source) { bytes_ += source.size(); }

 private:
  size_t bytes_;
};

// The filters of a stream, as its dictionary names them; nothing when one of them is not decoded.
struct FilterChain {
  std::optional<std::vector<FilterRun>> runs;
  Held held;
};

// The decoded bytes of a stream, and the share of the document's memory that they hold.
struct Decoded {
  std::string bytes;
  Held held;
};

class PdfDocument {
 public:
  // Borrows `bytes`.
  PdfDocument(std::string_view bytes, StopFlag stop)
      : PdfDocument(bytes, std::move(stop), MemoryBudget::for_document(bytes.size())) {}
  // What is made of the bytes may hold `memory` bytes.
  PdfDocument(std::string_view bytes, StopFlag stop, size_t memory)
      : bytes_(bytes),
        stop_(std::move(stop)),
        memory_(memory),
        kept_(memory_),
        budget_(bytes.size()) {}

  std::string_view bytes() const { return bytes_; }
  const StopFlag& stop() const { return stop_; }
  bool stopped() const { return stop_.requested(); }
  // What the document may still hold.
  MemoryBudget& memory() { return memory_; }

  // Defines, or defines anew, the object with which `source` starts. It is parsed only when it is
  // asked for, which most of a file's links, bookmarks and structure tags never are. A new number
  // is left undefined when the table has no more room.
  void define(uint32_t number, std::string_view source);
  void define(uint32_t number, PdfStream stream);
  // An object that the document keeps to its end.
  PdfObject parse(std::string_view source) { return budget_.parse(source, stop_, kept_); }
  // Keeps the decoded bytes of an object stream, as the source of its members.
  std::string_view keep(Decoded decoded) {
    budget_.allow(decoded.bytes);
    return kept_streams_.emplace_back(std::move(decoded)).bytes;
  }

  bool has(uint32_t number) const { return objects_.contains(number); }
  size_t object_count() const { return objects_.size(); }
  // In ascending order.
  std::vector<uint32_t> object_numbers() const;
  // The streams whose Type is `type`, in file order.
  std::vector<const PdfObject*> streams_of_type(std::string_view type) const;

  // What these return lasts as long as the document. What is missing is the null object.
  const PdfObject& object(uint32_t number);
  const PdfObject& resolve(const PdfObject& object);
  // The value of `key` in a dictionary or stream, both of them resolved.
  const PdfObject& resolve(const PdfObject& dictionary, std::string_view key) {
    return resolve(resolve(dictionary)[key]);
  }

  // A stream can be decoded for every page, and its dictionary can name a million filters: each
  // stream's chain is read once, and kept while the objects stay as they are.
  const FilterChain* kept_chain(const PdfStream& stream) const;
  const FilterChain& keep_chain(const PdfStream& stream, FilterChain chain);

  // All decoded streams together have a total, apart from the memory that they hold at once.
  bool may_decode() const { return decoded_total_ < MAX_DECODED_TOTAL; }
  // False when these bytes go beyond it.
  bool count_decoded(size_t size) { return (decoded_total_ += size) <= MAX_DECODED_TOTAL; }

 private:
  struct Slot {
    std::string_view unparsed;  // empty once `object` stands for it
    PdfObject object;
  };
  // With the links of the map's node and the allocator's header.
  static constexpr size_t TABLE_ENTRY_SIZE = sizeof(std::pair<const uint32_t, Slot>) + 48;

  std::string_view bytes_;
  StopFlag stop_;
  MemoryBudget memory_;
  Held kept_;  // the table of objects and the objects parsed into it
  ParseBudget budget_;
  // Not hashed: the file chooses the numbers, and could make them all collide.
  std::map<uint32_t, Slot> objects_;
  std::deque<Decoded> kept_streams_;
  std::map<const PdfStream*, FilterChain> chains_;
  uint64_t decoded_total_ = 0;
};

}  // namespace ruze::content::pdf
