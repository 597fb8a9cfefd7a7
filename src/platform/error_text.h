#pragma once
#include <string>

namespace ulvenark::platform {

// The system's text for an errno value, such as "No such file or directory":
// the words of strerror, but safe to ask for from any thread.
std::string systemErrorText(int code);

}  // namespace ulvenark::platform
