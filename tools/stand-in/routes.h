#pragma once
#include "stand_in.h"

namespace ulvenark::standin {

// The service's own answer to a request that no test has overridden.
Reply defaultReply(const ReceivedRequest& request);

}  // namespace ulvenark::standin
