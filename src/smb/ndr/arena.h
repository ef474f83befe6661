// The heap that unmarshalled data and queued references live in. Its memory is freed only as a
// whole. Streams on several threads may share one.
#pragma once

#include <cstdint>
#include <memory>

#include "smb/port/mutex.h"

namespace ndr {

struct ndr_arena {
  // Its data follows it.
  struct alignas(uint64_t) Block {
    Block* next;
  };

  smb::lck_mtx mutex;
  uint64_t total KF_GUARDED_BY(mutex) = 0;  // The bytes handed out.
  Block* newest KF_GUARDED_BY(mutex) = nullptr;
};

void ndr_arena_destroy(ndr_arena* arena);

struct ArenaDeleter {
  void operator()(ndr_arena* arena) const { ndr_arena_destroy(arena); }
};
using ArenaPtr = std::unique_ptr<ndr_arena, ArenaDeleter>;

// Null without memory.
ArenaPtr ndr_arena_create();

// Zeroed memory, aligned for any described type. Null for 0 bytes and when it cannot be had.
void* ndr_arena_alloc(ndr_arena& arena, uint64_t size);

// The bytes handed out so far.
uint64_t ndr_arena_total(ndr_arena& arena);

}  // namespace ndr
