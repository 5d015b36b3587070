#include "ruze-content/extract/inflate.h"

#define ZLIB_CONST
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <new>

namespace ruze::content {
namespace {

constexpr size_t CHUNK_SIZE = size_t{64} << 10;

// The decompressor's state counts toward a document's memory like any other block. It cannot pass
// an exception on: a block refused is a null pointer, which it reports as an error.
void* allocate(void*, uInt items, uInt size) {
  return ::operator new(size_t{items} * size, std::nothrow);
}
void release(void*, void* block) { ::operator delete(block); }

}  // namespace

std::string_view describe(InflateStatus status) {
  constexpr std::string_view TEXTS[] = {"done", "output limit reached", "unexpected end of data",
                                        "invalid data"};
  return TEXTS[static_cast<size_t>(status)];
}

Inflated inflate_raw(std::string_view input, size_t max_size) {
  z_stream stream{.zalloc = allocate, .zfree = release};
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) throw std::bad_alloc();
  const std::unique_ptr<z_stream, decltype(&inflateEnd)> end_stream(&stream, inflateEnd);
  const auto offered = static_cast<uInt>(std::min<size_t>(input.size(), UINT_MAX));
  stream.next_in = reinterpret_cast<const Bytef*>(input.data());
  stream.avail_in = offered;

  // The output grows with what really arrives: sizes that a file declares cannot be trusted.
  std::string data;
  const auto finish = [&](InflateStatus status) {
    return Inflated{std::move(data), status, offered - stream.avail_in};
  };
  for (char chunk[CHUNK_SIZE];;) {
    stream.next_out = reinterpret_cast<Bytef*>(chunk);
    stream.avail_out = CHUNK_SIZE;
    const int code = inflate(&stream, Z_NO_FLUSH);
    const size_t arrived = CHUNK_SIZE - stream.avail_out;
    const size_t room = max_size - data.size();
    data.append(chunk, std::min(arrived, room));
    if (arrived > room) return finish(InflateStatus::OutputLimit);
    if (code == Z_STREAM_END) return finish(InflateStatus::Done);
    if (code == Z_BUF_ERROR) return finish(InflateStatus::CutOff);
    if (code != Z_OK) return finish(InflateStatus::Damaged);
  }
}

}  // namespace ruze::content
