// Every message lives in a packet: a chain of buffers, each of which owns the next.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>

#include "primitives/secret_array.h"
#include "smb/port/bytes.h"
#include "smb/port/error.h"

namespace smb {

struct mbuf;

// Frees the packet, and those that queue behind it.
void mbuf_free_chain(mbuf* chain);

struct FreeChain {
  void operator()(mbuf* chain) const { mbuf_free_chain(chain); }
};
using Packet = std::unique_ptr<mbuf, FreeChain>;

constexpr size_t kInternalSize = 232;
constexpr size_t kExternalSize = 2048;
constexpr size_t MBUF_COPYALL = std::numeric_limits<size_t>::max();

// A message may hold a password, so that every buffer is wiped when it is freed.
struct mbuf {
  mbuf() = default;
  mbuf(const mbuf&) = delete;
  mbuf& operator=(const mbuf&) = delete;

  Packet next;
  Packet nextRecord;  // in the first mbuf of a packet: the next one in a queue of packets
  primitives::SecretArray<uint8_t, kInternalSize> internal;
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

// Frees the first mbuf of a packet that is in no queue, and returns the rest.
Packet mbuf_free_one(Packet packet);

inline uint8_t* mbuf_data_pointer(const mbuf& buffer) { return buffer.data.data(); }
inline size_t mbuf_length(const mbuf& buffer) { return buffer.data.size(); }
inline size_t mbuf_capacity(const mbuf& buffer) { return buffer.area.size(); }
size_t mbuf_space_after(const mbuf& buffer);

// The data may grow by the space after it.
void mbuf_set_length(mbuf& buffer, size_t length);

inline mbuf* mbuf_next_in_chain(const mbuf& buffer) { return buffer.next.get(); }
inline mbuf* mbuf_next_record_of(const mbuf& packet) { return packet.nextRecord.get(); }

// Both free what was linked there before. Packets that form a queue cannot become part of a packet:
// they are freed, and the answer is InvalidArgument.
Error mbuf_link_next(mbuf& buffer, Packet next);
void mbuf_link_record(mbuf& packet, Packet next);

// Counts `size` bytes of the space after the data as data, and returns them.
std::span<uint8_t> extendData(mbuf& buffer, size_t size);

mbuf& lastOf(mbuf& packet);
size_t mbuf_packet_length(const mbuf* packet);

// The data of the whole packet, in one piece.
template <typename Buffer = Bytes>
Buffer flatten(const mbuf* packet) {
  Buffer bytes(mbuf_packet_length(packet));
  for (auto end = bytes.begin(); packet; packet = mbuf_next_in_chain(*packet)) {
    end = std::copy_n(packet->data.data(), mbuf_length(*packet), end);
  }
  return bytes;
}

// `packet` may be null. It fails as mbuf_link_next does.
Error mbuf_append_chain(Packet& packet, Packet more);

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
