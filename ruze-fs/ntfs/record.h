// The frame of a FILE record: its protection against torn writes, and its attributes. Nothing is
// copied. Any thread.
#pragma once

#include <cstdint>
#include <optional>

#include "ruze-base/bytes.h"
#include "ruze-fs/ntfs/basics.h"

namespace ruze::fs::ntfs {

// It has a whole header and the signature.
bool is_file_record(Bytes record);

// On disk every 512 bytes of a record end in one sequence number. This checks them and puts the
// true bytes back. False for a torn record, which is then partly changed.
bool apply_fixups(MutableBytes record);

enum class AttributeType : uint32_t {
  StandardInformation = 0x10,
  AttributeList = 0x20,
  FileName = 0x30,
  Data = 0x80,
  End = 0xFFFF'FFFF,
};

// One attribute with its header. What the header is too short for, or points outside of, is none.
class Attribute {
 public:
  explicit Attribute(Bytes bytes) : bytes_(bytes) {}

  AttributeType type() const { return AttributeType{field<uint32_t>(bytes_, 0)}; }
  bool is_resident() const { return field<uint8_t>(bytes_, 8) == 0; }
  bool is_named() const { return field<uint8_t>(bytes_, 9) != 0; }

  // None unless it is resident.
  std::optional<Bytes> value() const {
    const auto offset = read_le<uint16_t>(bytes_, 20);
    if (!is_resident() || !offset) return std::nullopt;
    return slice(bytes_, *offset, field<uint32_t>(bytes_, 16));
  }

  // These are for an attribute that is not resident.
  std::optional<uint64_t> starting_vcn() const { return read_le<uint64_t>(bytes_, 16); }
  std::optional<uint64_t> data_size() const { return read_le<uint64_t>(bytes_, 48); }
  std::optional<Bytes> mapping_pairs() const {
    const auto offset = read_le<uint16_t>(bytes_, 32);
    if (!offset || *offset > bytes_.size()) return std::nullopt;
    return bytes_.subspan(*offset);
  }

 private:
  Bytes bytes_;
};

// The attributes of a record whose fixups are applied, up to the first that is malformed.
class AttributeWalk {
 public:
  explicit AttributeWalk(Bytes record);
  std::optional<Attribute> next();

 private:
  Bytes rest_;
};

}  // namespace ruze::fs::ntfs
