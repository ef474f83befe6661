#include "platform/page_calls.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

namespace platform::native {

Pages reservePages(size_t size) {
  return {static_cast<uint8_t*>(VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_READWRITE)), size};
}

bool commitPages(Pages pages, size_t count) {
  return VirtualAlloc(pages.start, count, MEM_COMMIT, PAGE_READWRITE) != nullptr;
}

void releasePages(Pages pages) { VirtualFree(pages.start, 0, MEM_RELEASE); }

bool movePages(Pages from, Pages to, size_t count) {
  // Each piece is given back as soon as it is copied.
  constexpr size_t kPiece = 1 << 20;
  for (size_t offset = 0; offset < count; offset += kPiece) {
    const size_t size = std::min(kPiece, count - offset);
    std::memcpy(to.start + offset, from.start + offset, size);
    VirtualFree(from.start + offset, size, MEM_DECOMMIT);
  }
  releasePages(from);
  return true;
}

}  // namespace platform::native
