#include "smb/port/parse_chain.h"

#include <algorithm>
#include <utility>

#include "smb/port/debug_print.h"

namespace smb {
namespace {

// Passes over `size` bytes, and calls `take` for each piece of them in turn.
Error consume(md_chain& chain, size_t size, auto take) {
  for (size_t left = size; left > 0;) {
    if (!chain.current) {
      debugPrint("%s: WARNING: Incomplete copy original size = %ld size = %ld", "md_get_mem", size,
                 left);
      return chain.error = Error::BadReply;
    }
    const size_t count = std::min(left, chain.current->data.size() - chain.offset);
    take(chain.current->data.subspan(chain.offset, count));
    chain.offset += count;
    left -= count;
    if (left > 0) {
      chain.current = chain.current->next.get();
      chain.offset = 0;
    }
  }
  return chain.error;
}

template <typename T>
T getNumber(md_chain& chain) {
  uint8_t field[sizeof(T)] = {};
  return failed(md_get_mem(chain, field)) ? T{0} : primitives::loadLittle<T>(field);
}

}  // namespace

void md_begin(md_chain& chain, Packet packet) {
  chain.head = std::move(packet);
  chain.current = chain.head.get();
  chain.offset = 0;
  chain.error = Error::None;
}

void md_end(md_chain& chain) { chain = {}; }

void md_queue_record(md_chain& chain, Packet packet) {
  if (!chain.head) return md_begin(chain, std::move(packet));
  mbuf* last = chain.head.get();
  while (mbuf* next = mbuf_next_record_of(*last)) last = next;
  mbuf_link_record(*last, std::move(packet));
}

Error md_advance_record(md_chain& chain) {
  if (chain.head) md_begin(chain, std::move(chain.head->nextRecord));
  return chain.head ? Error::None : Error::NoEntry;
}

Error md_get_mem(md_chain& chain, std::span<uint8_t> target) {
  uint8_t* end = target.data();
  return consume(chain, target.size(),
                 [&](ByteView piece) { end = std::copy_n(piece.data(), piece.size(), end); });
}

void skipBytes(md_chain& chain, size_t size) {
  // The chain keeps a failure.
  static_cast<void>(consume(chain, size, [](ByteView) {}));
}

Error md_get_uio(md_chain& chain, uio& transfer, size_t size) {
  const Error error = consume(chain, std::min(size, uio_remaining(transfer)),
                              [&](std::span<uint8_t> piece) { uio_copy(piece, transfer); });
  if (failed(error)) debugPrint("!ERROR! %s: UIO incomplete copy", __func__);
  return error;
}

Packet md_get_chain(md_chain& chain, size_t size) {
  Packet copy = chain.current ? mbuf_copy_range(*chain.current, chain.offset, size) : nullptr;
  skipBytes(chain, size);
  return copy;
}

uint8_t md_get_u8(md_chain& chain) { return getNumber<uint8_t>(chain); }
uint16_t md_get_u16le(md_chain& chain) { return getNumber<uint16_t>(chain); }
uint32_t md_get_u32le(md_chain& chain) { return getNumber<uint32_t>(chain); }

}  // namespace smb
