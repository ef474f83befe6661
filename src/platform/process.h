// The running process, as the system knows it.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

uint32_t processId();
uint32_t threadId();

// The folder of the running program, with a separator at its end; empty when it cannot be found.
std::string programFolder();

}  // namespace platform
