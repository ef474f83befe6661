#include "platform/page_calls.h"

#include <sys/mman.h>

namespace platform::native {

Pages reservePages(size_t size) {
  void* start = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (start == MAP_FAILED) return {};
  // Faulting a page in 4 KiB at a time costs more than filling it.
  madvise(start, size, MADV_HUGEPAGE);
  return {static_cast<uint8_t*>(start), size};
}

bool commitPages(Pages, size_t) { return true; }

void releasePages(Pages pages) { munmap(pages.start, pages.size); }

bool movePages(Pages from, Pages to, size_t) {
  return mremap(from.start, from.size, to.size, MREMAP_MAYMOVE | MREMAP_FIXED, to.start) !=
         MAP_FAILED;
}

}  // namespace platform::native
