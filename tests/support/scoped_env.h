#pragma once
#include <cstdlib>
#include <optional>
#include <string>

#include "test_os.h"

namespace ulvenark {

// Sets (or, with nothing, removes) an environment variable for the life of the
// object, then puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    set(value);
  }
  ~ScopedEnv() { set(old_); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  void set(const std::optional<std::string>& value) {
    if (value) {
      test::setEnv(name_, *value);
    } else {
      test::unsetEnv(name_);
    }
  }
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace ulvenark
