// Raw deflate streams, decoded with a limit and as far as they go. Any thread.
#pragma once

#include <string>
#include <string_view>

namespace ruze::content {

enum class InflateStatus { Done, OutputLimit, CutOff, Damaged };

std::string_view describe(InflateStatus status);

struct Inflated {
  std::string data;  // whatever the status: what was decoded until then
  InflateStatus status;
  size_t consumed;  // of the input
};

Inflated inflate_raw(std::string_view input, size_t max_size);

}  // namespace ruze::content
