#pragma once
#include <cstddef>

// How the system backs the program's memory.
namespace ulvenark::platform {

// Asks for large pages behind a buffer of tens of megabytes that is about to
// be filled: filling it then costs a few dozen page faults instead of
// thousands. Pages are still given only where the buffer is written, so room
// left unused costs nothing. Does nothing where the system has no such advice
// or for a buffer smaller than one large page.
void adviseLargePages(void* data, std::size_t size);

}  // namespace ulvenark::platform
