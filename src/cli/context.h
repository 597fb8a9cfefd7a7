#pragma once
#include "cli/settings.h"
#include "present/output.h"
#include "util/clock.h"

namespace ulvenark {

class Api;

// What every command is given: the settings, the output streams, the service
// client and the clock for its pauses.
struct Context {
  const Settings& settings;
  Output& io;
  Api& api;
  Clock& clock;
};

}  // namespace ulvenark
