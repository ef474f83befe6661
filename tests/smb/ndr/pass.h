// One PDU written or read, as an RPC layer would do it.
#pragma once

#include <string>
#include <vector>

#include "smb/ndr/engine.h"
#include "support/bytes.h"

namespace test {

// A stream with a heap of its own. What it has unmarshalled lives as long as it does.
class Pass {
 public:
  static Pass sending(ndr::Direction direction = ndr::Direction::Request);
  static Pass receiving(std::span<const uint8_t> pdu,
                        ndr::Direction direction = ndr::Direction::Response);

  // `selector` is for an interface or a union.
  [[nodiscard]] bool walk(const ndr::ndr_type_desc& type, void* local, uint32_t selector = 0);

  template <typename T>
  [[nodiscard]] bool walk(T& value) {
    return walk(T::desc, &value);
  }

  ndr::ndr_walk_ref refer(const ndr::ndr_type_desc& type, void* local, ndr::Attributes attrs) const;

  ndr::ndr_wire_stream& stream() const { return *stream_; }
  uint64_t allocated() const { return ndr_arena_total(*arena_); }
  Bytes bytes() const { return {stream_->buffer, stream_->buffer + stream_->used}; }

  // Such as "-3 at 1493".
  std::string failure() const;

 private:
  Pass(ndr::Mode mode, ndr::Direction direction, std::span<const uint8_t> received);

  ndr::ArenaPtr arena_;
  ndr::StreamPtr stream_;
};

// Every number and text that a local value holds, in the order of its members and with "null" for
// a null pointer. Of a parameter block, those that travel in `direction`.
std::vector<std::string> valuesOf(const ndr::ndr_type_desc& type, const void* local,
                                  ndr::Direction direction, uint32_t selector = 0);

// Those of one member or parameter of the local value `whole`.
std::vector<std::string> valuesOf(const ndr::Row& row, const void* whole);

}  // namespace test
