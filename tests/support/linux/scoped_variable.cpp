#include "tests/support/scoped_variable.h"

#include <cstdlib>

namespace ruze::test {

std::optional<std::string> ScopedVariable::exchange(const std::string& name,
                                                    const std::optional<std::string>& value) {
  std::optional<std::string> previous;
  if (const char* found = std::getenv(name.c_str())) previous = found;
  value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
  return previous;
}

}  // namespace ruze::test
