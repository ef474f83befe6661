// One pass over one PDU, and the operations through which the engine reaches its buffer and its
// heap. A stream is used by one thread at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>

#include "smb/ndr/arena.h"
#include "smb/ndr/failure.h"
#include "smb/ndr/walk_ref.h"

namespace ndr {

enum class Mode : uint8_t { None = 0, Marshall = 1, Unmarshall = 2 };
enum class Direction : uint8_t { None = 0, Request = 0x10, Response = 0x20 };

// The option that leaves the terminator out of a string's actual count.
constexpr uint8_t kOmitTerminator = 0x01;

constexpr uint32_t kFirstReferentId = 0x00020000;

// `ref` is only for the trace and may be null. The engine has reserved the bytes that it names.
struct ndr_wire_stream_ops {
  using Stream = ndr_wire_stream;
  using Ref = const ndr_walk_ref;

  // Zeroed memory that lives as long as the heap. Null for 0 bytes and when it cannot be had.
  void* (*alloc)(Stream& stream, uint64_t size, Ref* ref);
  // Frees nothing: memory goes with the heap.
  bool (*release)(Stream& stream, void* memory, Ref* ref);
  // Makes the capacity at least `wanted`. The contents stay, also on failure.
  bool (*grow)(Stream& stream, uint64_t wanted, Ref* ref);
  bool (*pad)(Stream& stream, uint32_t offset, uint32_t count, Ref* ref);
  bool (*get)(Stream& stream, uint32_t offset, uint32_t count, void* local, bool swap, Ref* ref);
  // Ignores `swap`: we always send little-endian data.
  bool (*put)(Stream& stream, uint32_t offset, uint32_t count, const void* local, bool swap,
              Ref* ref);
  void (*trace_msg)(Stream& stream, const char* message, Ref* ref);
  void (*report_error)(Stream& stream, Ref* ref);
  // Prepares another pass over the same buffer.
  bool (*reset)(Stream& stream);
  // Frees the buffer. The stream must not be walked again.
  void (*destruct)(Stream& stream);
};

extern const ndr_wire_stream_ops kStreamOps;

struct ndr_wire_stream {
  ndr_wire_stream() = default;
  ndr_wire_stream(const ndr_wire_stream&) = delete;
  ndr_wire_stream& operator=(const ndr_wire_stream&) = delete;

  uint32_t used = 0;      // The end of all that was reserved: the size of a marshalled PDU.
  uint32_t capacity = 0;  // When unmarshalling, the number of bytes received.
  uint32_t cursor = 0;
  uint8_t* buffer = nullptr;  // Owned.
  const ndr_wire_stream_ops* methods = &kStreamOps;

  Mode mode = Mode::None;
  Direction direction = Direction::None;
  bool byte_swap = false;  // The received integers are big-endian.
  uint8_t options = 0;

  Failure fail_code = Failure::None;
  Site fail_site = Site::None;

  ndr_walk_ref* queue_first = nullptr;
  ndr_walk_ref** queue_tail = &queue_first;  // The link that the next referent is put behind.
  ndr_walk_ref* queue_current = nullptr;
  uint32_t next_referent_id = kFirstReferentId;

  ndr_arena* arena = nullptr;  // Not owned.

  // Receives the trace, which shows all data, passwords included. Without it none is made.
  std::function<void(std::string_view line)> trace_sink;
};

void ndr_stream_destroy(ndr_wire_stream* stream);

struct StreamDeleter {
  void operator()(ndr_wire_stream* stream) const { ndr_stream_destroy(stream); }
};
using StreamPtr = std::unique_ptr<ndr_wire_stream, StreamDeleter>;

// A stream whose buffer starts as a copy of `received`. Null without memory.
[[nodiscard]] StreamPtr ndr_stream_create(ndr_arena& arena, Mode mode, Direction direction,
                                          std::span<const uint8_t> received = {});

inline bool isSending(const ndr_walk_ref& ref) { return ref.owner_stream->mode == Mode::Marshall; }
inline bool isReceiving(const ndr_walk_ref& ref) {
  return ref.owner_stream->mode == Mode::Unmarshall;
}

// Both store a failure on the stream, report it and return false.
bool fail(ndr_wire_stream& stream, Failure code, Site site, const ndr_walk_ref* ref = nullptr);
inline bool fail(const ndr_walk_ref& ref, Failure code, Site site) {
  return fail(*ref.owner_stream, code, site, &ref);
}

}  // namespace ndr
