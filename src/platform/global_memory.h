// Memory that one library of a process may allocate and another may free.
#pragma once

#include <cstddef>

namespace platform {

// Filled with zeros, and aligned to 8 bytes at least. Null when memory is short.
void* allocateGlobal(size_t size);

// Does nothing for null.
void freeGlobal(void* block);

}  // namespace platform
