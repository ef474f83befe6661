// The calls on virtual memory that differ between the systems.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::native {

// A range of addresses. Only the committed bytes at its start may be used.
struct Pages {
  uint8_t* start = nullptr;
  size_t size = 0;
};

// The start is null on failure.
Pages reservePages(size_t size);
bool commitPages(Pages pages, size_t count);
void releasePages(Pages pages);

// Takes the first `count` bytes to a larger range, and releases the old one unless it fails.
bool movePages(Pages from, Pages to, size_t count);

}  // namespace platform::native
