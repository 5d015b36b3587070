/*
 * Hashes the input as 8-byte words, carrying an incomplete word from one call to the next.
 */
#include "ruze-core/persist/checksum.h"

#include <bit>
#include <utility>

namespace ruze::core::persist {
namespace {

constexpr size_t WORD_SIZE = sizeof(uint64_t);

uint64_t mix(uint64_t hash, uint64_t word) {
  return std::rotl((hash ^ word) * 0x9E37'79B9'7F4A'7C15, 31);
}

}  // namespace

void IndexChecksum::feed(Bytes bytes) {
  ByteReader reader(bytes);
  while (count_ % WORD_SIZE != 0 && reader.remaining() > 0) feed_byte(*reader.read<uint8_t>());
  // The count is a multiple of eight here, or nothing remains. After 3 bytes, a piece of 10 first
  // gives 5 to complete the word and leaves 5 pending.
  while (const auto word = reader.read<uint64_t>()) {
    hash_ = mix(hash_, *word);
    count_ += WORD_SIZE;
  }
  while (const auto byte = reader.read<uint8_t>()) feed_byte(*byte);
}

void IndexChecksum::feed_byte(uint8_t byte) {
  pending_ |= uint64_t{byte} << (count_ % WORD_SIZE * 8);
  if (++count_ % WORD_SIZE == 0) hash_ = mix(hash_, std::exchange(pending_, 0));
}

uint64_t IndexChecksum::finish() const {
  uint64_t hash = count_ % WORD_SIZE == 0 ? hash_ : mix(hash_, pending_);
  // The length tells apart inputs that differ only in zero bytes at the end.
  hash = mix(hash, count_);
  hash = (hash ^ (hash >> 33)) * 0xFF51'AFD7'ED55'8CCD;
  return hash ^ (hash >> 33);
}

}  // namespace ruze::core::persist
