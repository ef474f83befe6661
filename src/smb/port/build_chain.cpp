/*
 * Appends numbers, memory, transfers and whole packets to the end of a chain of mbufs. What is
 * written runs through add, mb_reserve or mb_add_chain, which keep `length` equal to the bytes in
 * the chain and `current` at the mbuf being filled. mb_begin must come first, since the others
 * follow `current` without a check, and it is needed again after mb_take_chain.
 */
#include "smb/port/build_chain.h"

#include <algorithm>
#include <utility>

#include "smb/port/debug_print.h"

namespace smb {
namespace {

// Adds `size` bytes, and calls `fill` for each piece of them in turn.
void add(mb_chain& chain, size_t size, auto fill) {
  while (size > 0) {
    // The allocation may yield several mbufs for the remaining size, so a later turn walks on to
    // the next one and allocates only when there is none.
    if (mbuf_space_after(*chain.current) == 0) {
      if (!chain.current->next) chain.current->next = mbuf_alloc_for_size(size);
      chain.current = chain.current->next.get();
    }
    const size_t count = std::min(size, mbuf_space_after(*chain.current));
    fill(extendData(*chain.current, count));
    chain.length += count;
    size -= count;
  }
}

template <typename T>
void addNumber(mb_chain& chain, T value) {
  uint8_t field[sizeof(T)];
  primitives::storeLittle<T>(field, value);
  mb_put_mem(chain, field);
}

}  // namespace

void mb_begin(mb_chain& chain) {
  chain = {mbuf_alloc_plain()};
  chain.current = chain.head.get();
}

Packet mb_take_chain(mb_chain& chain) { return std::exchange(chain, {}).head; }

// The span is contiguous. If 3 bytes are left and 4 are asked for, a new mbuf is started and those
// 3 stay unused.
std::span<uint8_t> mb_reserve(mb_chain& chain, size_t size) {
  if (size > kInternalSize) {
    debugPrint("mb_reserve: size = %ld", size);
    return {};
  }
  if (mbuf_space_after(*chain.current) < size) mb_add_chain(chain, mbuf_alloc_plain());
  const auto place = extendData(*chain.current, size);
  std::ranges::fill(place, 0);
  chain.length += size;
  return place;
}

void mb_put_mem(mb_chain& chain, ByteView bytes) {
  // The view shrinks with each piece, so the next call goes on where this one ended.
  add(chain, bytes.size(), [&](std::span<uint8_t> piece) {
    std::copy_n(bytes.data(), piece.size(), piece.data());
    bytes = bytes.subspan(piece.size());
  });
}

// The length is taken before the packet is moved away. A null packet adds nothing; otherwise later
// bytes go behind the packet's last mbuf.
void mb_add_chain(mb_chain& chain, Packet packet) {
  chain.length += mbuf_packet_length(packet.get());
  chain.current->next = std::move(packet);
  chain.current = &lastOf(*chain.current);
}

void mb_add_uio(mb_chain& chain, uio& transfer, size_t size) {
  // Limiting the size first keeps a piece from being counted in the chain that the transfer cannot
  // fill.
  add(chain, std::min(size, uio_remaining(transfer)),
      [&](std::span<uint8_t> piece) { uio_copy(piece, transfer); });
}

// The boundary must not be zero. A length of 5 with a boundary of 4 gets 3 zeros, and a length of
// 8 none.
void padTo(mb_chain& chain, size_t boundary) {
  while (chain.length % boundary != 0) mb_add_u8(chain, 0);
}

void mb_add_u8(mb_chain& chain, uint8_t value) { addNumber(chain, value); }
void mb_add_u16le(mb_chain& chain, uint16_t value) { addNumber(chain, value); }
void mb_add_u32le(mb_chain& chain, uint32_t value) { addNumber(chain, value); }

}  // namespace smb
