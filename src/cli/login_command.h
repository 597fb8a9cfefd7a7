#pragma once
#include <span>
#include <string>

#include "client/request.h"
#include "present/output.h"

namespace ulvenark {

// Takes the key from the first argument, or asks for it and reads one line of
// standard input; has it checked and saved, and says where. Every failure
// dies. The key itself is never written out.
void login(Output& io, Api& api, std::span<const std::string> args);

}  // namespace ulvenark
