// Sets or (with nothing) unsets an environment variable until the end of the scope.
#pragma once

#include <optional>
#include <string>

namespace ruze::test {

class ScopedVariable {
 public:
  ScopedVariable(std::string name, const std::optional<std::string>& value)
      : name_(std::move(name)), previous_(exchange(name_, value)) {}
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;
  ~ScopedVariable() { exchange(name_, previous_); }

 private:
  static std::optional<std::string> exchange(const std::string& name,
                                             const std::optional<std::string>& value);

  std::string name_;
  std::optional<std::string> previous_;
};

}  // namespace ruze::test
