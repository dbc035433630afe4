#pragma once

// Sets (or, with null, removes) one environment variable for a scope and puts back what was
// there before, so a test can pick SDL's drivers without leaking the choice to the next test.

#include <cstdlib>
#include <optional>
#include <string>

namespace testsupport {

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : _name(name) {
    if (const char* was = std::getenv(name)) _old = was;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (_old)
      setenv(_name.c_str(), _old->c_str(), 1);
    else
      unsetenv(_name.c_str());
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string _name;
  std::optional<std::string> _old;
};

}  // namespace testsupport
