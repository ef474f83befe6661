#pragma once

namespace platform {

// Shows the text in an attached debugger. Linux has no such channel, and stays silent.
void writeDebugConsole(const char* text);

}  // namespace platform
