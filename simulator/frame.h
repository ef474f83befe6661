// The frames of requests and replies, and the fields in them.
#pragma once

#include <span>

#include "simulator/wire.h"

namespace simulator {

using ByteView = std::span<const uint8_t>;

// A big-endian number in a frame. What lies past the frame's end reads as zero.
struct Field {
  uint32_t get(ByteView frame) const;

  template <typename T>
  void set(Bytes& frame, T value) const {
    for (size_t i = 0; i < size; ++i) {
      frame.at(offset + i) =
          static_cast<uint8_t>(static_cast<uint32_t>(value) >> 8 * (size - 1 - i));
    }
  }

  size_t offset;
  size_t size = 1;
};

// Bytes in a frame.
struct Range {
  // Fewer when the frame ends within them.
  ByteView get(ByteView frame) const;
  // As many as fit.
  void set(Bytes& frame, ByteView bytes) const;

  size_t offset;
  size_t size;
};

// Takes the first request out of `input` once it is whole. Throws when `input` starts with
// something else.
std::optional<Bytes> takeRequest(Bytes& input);
Opcode opcodeOf(ByteView request);

enum class Message : uint8_t {
  None = 0,
  Info = 16,
  State = 32,
  Parameters = 48,
  LinkBlock = 128,
  EndBlock = 129,
};

// Whether the command's reply has a status and a state. The three below need that.
bool hasReplyFrame(Opcode opcode);

// Whole replies, their data zero.
Bytes goodReply(Opcode opcode, Message message = Message::None);
Bytes replyWith(Opcode opcode, State state);
Bytes replyWith(Opcode opcode, Status status);

}  // namespace simulator
