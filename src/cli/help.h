#pragma once
#include <string>

namespace ulvenark {

// The help text, with the web site's address filled in.
std::string helpText();

// "ulvenark 1.1.0\n"
std::string versionLine();

}  // namespace ulvenark
