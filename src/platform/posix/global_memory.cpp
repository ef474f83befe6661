#include "platform/global_memory.h"

#include <cstdlib>

namespace platform {

void* allocateGlobal(size_t size) { return std::calloc(1, size); }

void freeGlobal(void* block) { std::free(block); }

}  // namespace platform
