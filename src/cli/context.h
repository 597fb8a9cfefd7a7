#pragma once
#include "cli/settings.h"
#include "present/output.h"

namespace ulvenark {

class Api;

// What every command is given: the settings, the output streams and the
// service client.
struct Context {
  const Settings& settings;
  Output& io;
  Api& api;
};

}  // namespace ulvenark
