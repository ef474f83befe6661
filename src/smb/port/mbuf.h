// Every message lives in a packet: a chain of buffers, each of which owns the next.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>

#include "smb/port/bytes.h"

namespace smb {

struct mbuf;

void mbuf_free_chain(mbuf* chain);

struct FreeChain {
  void operator()(mbuf* chain) const { mbuf_free_chain(chain); }
};
using Packet = std::unique_ptr<mbuf, FreeChain>;

constexpr size_t kInternalSize = 232;
constexpr size_t kExternalSize = 2048;
constexpr size_t MBUF_COPYALL = std::numeric_limits<size_t>::max();

struct mbuf {
  mbuf() = default;
  mbuf(const mbuf&) = delete;
  mbuf& operator=(const mbuf&) = delete;

  Packet next;
  std::array<uint8_t, kInternalSize> internal;
  std::shared_ptr<uint8_t[]> external;  // shared with the copies of its bytes
  std::span<uint8_t> area = internal;   // what this mbuf may fill, in either of the two
  std::span<uint8_t> data = area.first(0);
};

// An mbuf without data.
Packet mbuf_alloc_plain();

// Gives an mbuf without data an external buffer.
void mbuf_attach_external(mbuf& buffer, size_t size = kExternalSize);

// A chain without data that has room for `size` bytes.
Packet mbuf_alloc_for_size(size_t size);

size_t mbuf_space_after(const mbuf& buffer);

// Counts `size` bytes of the space after the data as data, and returns them.
std::span<uint8_t> extendData(mbuf& buffer, size_t size);

mbuf& lastOf(mbuf& packet);
size_t mbuf_packet_length(const mbuf* packet);
Bytes flatten(const mbuf* packet);

// `packet` may be null.
void mbuf_append_chain(Packet& packet, Packet more);

// Removes `count` bytes from the front, or -`count` from the end.
void mbuf_trim(mbuf& packet, ptrdiff_t count);

// Null when the range does not lie in the packet.
Packet mbuf_copy_range(const mbuf& packet, size_t offset, size_t length);

// Leaves `offset` bytes in the packet and returns the rest; null when it is shorter.
Packet mbuf_split_at(mbuf& packet, size_t offset);

// Brings the first `length` bytes into the first mbuf. False, with the packet freed, when it is
// shorter or they do not fit.
bool mbuf_make_contiguous(Packet& packet, size_t length);

// Adds `length` bytes, at most kInternalSize, before the data and returns them.
std::span<uint8_t> mbuf_make_room_before(Packet& packet, size_t length);

}  // namespace smb
