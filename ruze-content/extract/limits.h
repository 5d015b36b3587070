// How much of a document is read and kept: every limit of the readers, in one place. A hostile file
// of a few kilobytes can ask for gigabytes or for hours; each limit below closes one such way, and
// the memory budget closes what a count alone cannot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ruze::content {

inline constexpr size_t MIB = size_t{1} << 20;

// ---- Every document ----

// The most text, in bytes of UTF-8, that one document gives.
inline constexpr size_t MAX_TEXT_SIZE = 8 * MIB;

// Whether a reader can stop: whatever it added to `text` now would be cut off again.
inline bool is_full(const std::string& text) { return text.size() >= MAX_TEXT_SIZE; }

// What one document may hold while it is read, its own bytes included: parsed objects, decoded
// streams and tables all draw on it (see budget.h). The text, which is bounded by itself, does not.
// Several documents are read at once, one on each extraction worker.
inline constexpr size_t DOCUMENT_MEMORY = 192 * MIB;
// What is left to a large file beyond its own bytes.
inline constexpr size_t MIN_WORKING_MEMORY = 48 * MIB;
// Beyond its memory, what a document may allocate before it is ended (ceiling.h): room for its
// text, which the memory leaves out, and for the copies that the readers do not count.
inline constexpr size_t CEILING_HEADROOM = 64 * MIB;

// ---- ZIP archives (Office Open XML, OpenDocument) ----

inline constexpr size_t MAX_ZIP_MEMBER_SIZE = 64 * MIB;  // the rest of a larger member is dropped
inline constexpr size_t MAX_ZIP_TOTAL_SIZE = 256 * MIB;  // of all members read from one archive
inline constexpr size_t MAX_ZIP_ENTRIES = 200'000;

// ---- RTF ----

inline constexpr size_t MAX_RTF_SAVED_GROUPS = 4096;  // deeper groups are not tracked

// ---- PDF ----

// Objects.
inline constexpr size_t MAX_ELEMENTS = size_t{1} << 20;  // of one array or dictionary
inline constexpr int MAX_OBJECT_DEPTH = 64;              // of nested arrays and dictionaries
inline constexpr int MAX_REFERENCE_CHAIN = 31;
inline constexpr int64_t MAX_OBJECT_STREAM_MEMBERS = 1'000'000;  // of one object stream
// Streams.
inline constexpr size_t MAX_DECODED_SIZE = 64 * MIB;       // of one filter's output
inline constexpr uint64_t MAX_DECODED_TOTAL = 1024 * MIB;  // of all decoded streams of a file
// Pages.
inline constexpr size_t MAX_PAGES = 200'000;
inline constexpr int MAX_TREE_DEPTH = 64;
inline constexpr int MAX_PARENT_LEVELS = 32;
inline constexpr size_t MAX_LOOSE_OBJECTS = 20'000;  // streams tried as contents without pages
// Contents.
inline constexpr size_t MAX_OPERANDS = 64;
inline constexpr size_t MAX_SAVED_CTMS = 256;
inline constexpr int MAX_FORM_DEPTH = 8;
inline constexpr size_t MAX_FORMS = 2000;  // of one page
// Fonts and character maps.
inline constexpr int64_t MAX_CID_WIDTHS = 65'536;
inline constexpr size_t MAX_CMAP_OPERANDS = 300'000;
inline constexpr size_t MAX_MAPPINGS = 262'144;
inline constexpr uint32_t MAX_RANGE_SIZE = 65'536;
// A range repeats its destination for every code, and that destination can have megabytes.
inline constexpr size_t MAX_MAPPED_TEXT_SIZE = 2 * MAX_TEXT_SIZE;
// Each shown code is tried against all of them. Real maps have a handful.
inline constexpr size_t MAX_CODESPACE_RANGES = 1024;
// Fifty bytes of a file can make a font of megabytes. Beyond this, fonts are loaded again.
inline constexpr size_t MAX_FONT_CACHE_SIZE = DOCUMENT_MEMORY / 4;

}  // namespace ruze::content
