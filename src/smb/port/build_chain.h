// Builds a message by appending to a packet. Numbers go in little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "smb/port/mbuf.h"
#include "smb/port/uio.h"

namespace smb {

struct mb_chain {
  Packet head;
  mbuf* current = nullptr;  // where the next byte goes
  size_t length = 0;
};

// Starts a new, empty message. Every function below needs a chain that has begun.
void mb_begin(mb_chain& chain);

inline size_t mb_fix_length(const mb_chain& chain) { return chain.length; }

// Hands the message over and leaves the chain as it was before it began.
Packet mb_take_chain(mb_chain& chain);

// Adds `size` zeros in one piece, to be filled in later. None when they exceed kInternalSize.
std::span<uint8_t> mb_reserve(mb_chain& chain, size_t size);

void mb_put_mem(mb_chain& chain, ByteView bytes);
void mb_add_chain(mb_chain& chain, Packet packet);

// The device's callers share the client's address space.
inline void mb_add_user_mem(mb_chain& chain, ByteView bytes) { mb_put_mem(chain, bytes); }

// Adds `size` bytes of the transfer, or all that it has left.
void mb_add_uio(mb_chain& chain, uio& transfer, size_t size);

// Adds zeros until the message's length is a multiple of `boundary`.
void padTo(mb_chain& chain, size_t boundary);
inline void mb_add_pad_byte(mb_chain& chain) { padTo(chain, 2); }

void mb_add_u8(mb_chain& chain, uint8_t value);
void mb_add_u16le(mb_chain& chain, uint16_t value);
void mb_add_u32le(mb_chain& chain, uint32_t value);

}  // namespace smb
