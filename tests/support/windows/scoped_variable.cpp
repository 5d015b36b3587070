#include "tests/support/scoped_variable.h"

#include <windows.h>

#include "ruze-platform/environment.h"
#include "ruze-platform/windows/wide.h"

namespace ruze::test {

std::optional<std::string> ScopedVariable::exchange(const std::string& name,
                                                    const std::optional<std::string>& value) {
  std::optional<std::string> previous = platform::environment_variable(name);
  SetEnvironmentVariableW(platform::to_wide(name).c_str(),
                          value ? platform::to_wide(*value).c_str() : nullptr);
  return previous;
}

}  // namespace ruze::test
