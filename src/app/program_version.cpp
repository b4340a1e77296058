// The one place the program's version is compiled into. A build that stands
// for another release (the update's process test builds one) compiles this
// file with VELKARIN_PROGRAM_VERSION set and links it before the core library.

#include "app/app.h"

#ifndef VELKARIN_PROGRAM_VERSION
#define VELKARIN_PROGRAM_VERSION VELKARIN_VERSION
#endif

namespace vk {

extern const char* const kProgramVersion = VELKARIN_PROGRAM_VERSION;

}  // namespace vk
