#include "smb/ndr/stream.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "smb/ndr/trace.h"

namespace ndr {
namespace {

static_assert(std::endian::native == std::endian::little, "Values are sent as they lie in memory");

using Stream = ndr_wire_stream;
using Ref = const ndr_walk_ref;

constexpr uint32_t kGrowthStep = 4096;
constexpr uint32_t kMaxCapacity = 64 * 1024 * 1024 - kGrowthStep;
constexpr uint32_t kErrorDumpSize = 16;

void* alloc(Stream& stream, uint64_t size, Ref*) {
  return stream.arena ? ndr_arena_alloc(*stream.arena, size) : nullptr;
}

bool release(Stream&, void*, Ref*) { return true; }

bool grow(Stream& stream, uint64_t wanted, Ref* ref) {
  trace(stream, ref, "grow %llu", static_cast<unsigned long long>(wanted));
  if (wanted <= stream.capacity) return true;
  if (wanted >= kMaxCapacity) return false;

  const uint32_t capacity = (uint32_t(wanted) / kGrowthStep + 1) * kGrowthStep;
  void* buffer = std::realloc(stream.buffer, capacity);
  if (!buffer) return false;
  stream.buffer = static_cast<uint8_t*>(buffer);
  stream.capacity = capacity;
  return true;
}

bool pad(Stream& stream, uint32_t offset, uint32_t count, Ref* ref) {
  trace(stream, ref, "pad %u@%-3u", count, offset);
  std::fill_n(stream.buffer + offset, count, uint8_t{0});
  return true;
}

void traceCopy(Stream& stream, const char* verb, uint32_t offset, std::span<const uint8_t> bytes,
               Ref* ref) {
  if (!stream.trace_sink) return;
  trace(stream, ref, "%s %u@%-3u = %s", verb, unsigned(bytes.size()), offset,
        hexDump(bytes).c_str());
}

bool get(Stream& stream, uint32_t offset, uint32_t count, void* local, bool swap, Ref* ref) {
  const std::span<const uint8_t> bytes(stream.buffer + offset, count);
  traceCopy(stream, "get", offset, bytes, ref);
  if (swap) {
    std::reverse_copy(bytes.begin(), bytes.end(), static_cast<uint8_t*>(local));
  } else {
    std::memcpy(local, bytes.data(), count);
  }
  return true;
}

bool put(Stream& stream, uint32_t offset, uint32_t count, const void* local, bool, Ref* ref) {
  traceCopy(stream, "put", offset, {static_cast<const uint8_t*>(local), count}, ref);
  std::memcpy(stream.buffer + offset, local, count);
  return true;
}

void traceMessage(Stream& stream, const char* message, Ref* ref) {
  trace(stream, ref, "%s", message);
}

std::span<const uint8_t> validData(const Stream& stream) {
  if (!stream.buffer) return {};
  return {stream.buffer, stream.mode == Mode::Unmarshall ? stream.capacity : stream.used};
}

void reportError(Stream& stream, Ref* ref) {
  if (!stream.trace_sink) return;
  trace(stream, ref, "ERROR=%d REF=%d OFFSET=%u SIZE=%u/%u", int(stream.fail_code),
        int(stream.fail_site), stream.cursor, stream.used, stream.capacity);

  auto bytes = validData(stream);
  bytes = bytes.subspan(std::min<size_t>(ref ? ref->wire_pos : stream.cursor, bytes.size()));
  bytes = bytes.first(std::min<size_t>(kErrorDumpSize, bytes.size()));
  trace(stream, ref, "      %s", hexDump(bytes).c_str());
}

void emptyQueue(Stream& stream) {
  stream.queue_first = nullptr;
  stream.queue_tail = &stream.queue_first;
  stream.queue_current = nullptr;
}

bool reset(Stream& stream) {
  trace(stream, nullptr, "reset");
  stream.used = 0;
  stream.cursor = 0;
  stream.next_referent_id = kFirstReferentId;
  emptyQueue(stream);
  return true;
}

void destruct(Stream& stream) {
  trace(stream, nullptr, "destruct");
  std::free(std::exchange(stream.buffer, nullptr));
  emptyQueue(stream);
}

}  // namespace

constinit const ndr_wire_stream_ops kStreamOps = {
    alloc, release, grow, pad, get, put, traceMessage, reportError, reset, destruct,
};

StreamPtr ndr_stream_create(ndr_arena& arena, Mode mode, Direction direction,
                            std::span<const uint8_t> received) {
  StreamPtr stream(new (std::nothrow) Stream);
  if (!stream || !std::in_range<uint32_t>(received.size())) return nullptr;
  stream->arena = &arena;
  stream->mode = mode;
  stream->direction = direction;
  if (received.empty()) return stream;

  stream->buffer = static_cast<uint8_t*>(std::malloc(received.size()));
  if (!stream->buffer) return nullptr;
  std::memcpy(stream->buffer, received.data(), received.size());
  stream->capacity = uint32_t(received.size());
  return stream;
}

void ndr_stream_destroy(Stream* stream) {
  if (!stream) return;
  stream->methods->destruct(*stream);
  delete stream;
}

bool fail(Stream& stream, Failure code, Site site, Ref* ref) {
  stream.fail_code = code;
  stream.fail_site = site;
  stream.methods->report_error(stream, ref);
  return false;
}

}  // namespace ndr
