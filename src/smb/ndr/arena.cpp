#include "smb/ndr/arena.h"

#include <cstdlib>
#include <new>
#include <utility>

namespace ndr {
namespace {

using Block = ndr_arena::Block;

// The same on both targets.
constexpr uint64_t kMaxDataSize = UINT32_MAX - sizeof(Block);

}  // namespace

ArenaPtr ndr_arena_create() {
  ArenaPtr arena(new (std::nothrow) ndr_arena);
  if (arena) smb::lck_mtx_init(arena->mutex);
  return arena;
}

void ndr_arena_destroy(ndr_arena* arena) {
  if (!arena) return;
  {
    const smb::Locked lock(arena->mutex);
    while (arena->newest) std::free(std::exchange(arena->newest, arena->newest->next));
  }
  smb::lck_mtx_destroy(arena->mutex);
  delete arena;
}

void* ndr_arena_alloc(ndr_arena& arena, uint64_t size) {
  if (size == 0 || size > kMaxDataSize) return nullptr;
  auto* block = static_cast<Block*>(std::calloc(1, sizeof(Block) + size_t(size)));
  if (!block) return nullptr;

  const smb::Locked lock(arena.mutex);
  block->next = std::exchange(arena.newest, block);
  arena.total += size;
  return block + 1;
}

uint64_t ndr_arena_total(ndr_arena& arena) {
  const smb::Locked lock(arena.mutex);
  return arena.total;
}

}  // namespace ndr
