#include "platform/global_memory.h"

#include <windows.h>

namespace platform {

void* allocateGlobal(size_t size) { return GlobalAlloc(GPTR, size); }

void freeGlobal(void* block) {
  if (block) GlobalFree(block);
}

}  // namespace platform
