#include "platform/debug_console.h"

namespace platform {

void writeDebugConsole(const char*) {}

}  // namespace platform
