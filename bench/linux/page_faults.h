// How many pages this process has touched for the first time since they came from the system: each
// costs a fault, and thousands of them a search cost more than its work. The benches run on Linux
// alone.
#pragma once

#include <sys/resource.h>

namespace ruze::bench {

inline double pages_touched_afresh() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_minflt);
}

}  // namespace ruze::bench
