// Reads a received packet, behind which more may queue. A read past its end yields zeros and makes
// `error` BadReply until the next packet begins, so a parser checks once, when it is done.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "smb/port/error.h"
#include "smb/port/mbuf.h"
#include "smb/port/uio.h"

namespace smb {

struct md_chain {
  Packet head;
  mbuf* current = nullptr;
  size_t offset = 0;  // into the data of `current`
  Error error = Error::None;
};

// Frees the packets that the chain had.
void md_begin(md_chain& chain, Packet packet);

// Frees every packet.
void md_end(md_chain& chain);

// Begins with the packet if the chain has none, and else queues it.
void md_queue_record(md_chain& chain, Packet packet);

// Frees the current packet and begins the next. NoEntry when there is none.
Error md_advance_record(md_chain& chain);

// Returns the chain's error.
Error md_get_mem(md_chain& chain, std::span<uint8_t> target);

// Like the reads of a number, leaves a failure in the chain.
void skipBytes(md_chain& chain, size_t size);

// The device's callers share the client's address space.
inline Error md_copy_user_mem(md_chain& chain, std::span<uint8_t> target) {
  return md_get_mem(chain, target);
}

// Moves `size` bytes into the transfer, or as many as it has room for.
Error md_get_uio(md_chain& chain, uio& transfer, size_t size);

// Null when fewer bytes are left.
Packet md_get_chain(md_chain& chain, size_t size);

uint8_t md_get_u8(md_chain& chain);
uint16_t md_get_u16le(md_chain& chain);
uint32_t md_get_u32le(md_chain& chain);

// In the machine's byte order, which is that of the wire.
inline uint16_t md_get_u16(md_chain& chain) { return md_get_u16le(chain); }
inline uint32_t md_get_u32(md_chain& chain) { return md_get_u32le(chain); }

}  // namespace smb
