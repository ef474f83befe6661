#include "platform/debug_console.h"

#include <windows.h>

namespace platform {

void writeDebugConsole(const char* text) { OutputDebugStringA(text); }

}  // namespace platform
