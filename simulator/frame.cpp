#include "simulator/frame.h"

#include <algorithm>
#include <stdexcept>

namespace simulator {
namespace {

constexpr Field kRequestStart{0, 2};
constexpr Field kOpcode{2};
constexpr Field kRequestLength{3};
constexpr uint32_t kRequestStartCode = 0x1BA8;
constexpr size_t kRequestHeaderSize = 4;

constexpr Field kReplyStart{0};
constexpr Field kStatus{1};
constexpr uint8_t kReplyStartCode = 0xA8;

struct Layout {
  size_t size;
  Field length;  // counts the bytes behind it, of which the first is the message code
  std::optional<Field> state;
};

Layout layoutOf(Shape shape) {
  switch (shape) {
    case Shape::Long:
      return {255, {2, 4}, Field{7, 2}};
    case Shape::Inquiry:
      return {70, {2}, std::nullopt};
    case Shape::Read:
      return {32, {2}, Field{12, 2}};
    default:
      return {32, {2}, Field{4, 2}};
  }
}

Bytes makeReply(Opcode opcode, Status status, Message message, State state) {
  const Layout layout = layoutOf(replyShapeOf(opcode));
  const size_t headerSize = layout.length.offset + layout.length.size;
  Bytes reply(layout.size);
  kReplyStart.set(reply, kReplyStartCode);
  kStatus.set(reply, status);
  layout.length.set(reply, layout.size - headerSize);
  Field{headerSize}.set(reply, message);
  if (layout.state) layout.state->set(reply, state);
  return reply;
}

}  // namespace

uint32_t Field::get(ByteView frame) const {
  uint32_t value = 0;
  for (size_t i = offset; i < offset + size; ++i) {
    value = value << 8 | (i < frame.size() ? frame[i] : 0);
  }
  return value;
}

ByteView Range::get(ByteView frame) const {
  const ByteView rest = frame.subspan(std::min(offset, frame.size()));
  return rest.first(std::min(size, rest.size()));
}

void Range::set(Bytes& frame, ByteView bytes) const {
  for (size_t i = 0; i < std::min(size, bytes.size()); ++i) frame.at(offset + i) = bytes[i];
}

std::optional<Bytes> takeRequest(Bytes& input) {
  if (input.size() < kRequestHeaderSize) return std::nullopt;
  const auto [size, lengthByte] = requestShapeOf(opcodeOf(input));
  if (kRequestStart.get(input) != kRequestStartCode || kRequestLength.get(input) != lengthByte) {
    throw std::runtime_error("the host sent something that is no request");
  }
  if (input.size() < size) return std::nullopt;
  Bytes request(input.begin(), input.begin() + size);
  input.erase(input.begin(), input.begin() + size);
  return request;
}

Opcode opcodeOf(ByteView request) { return static_cast<Opcode>(kOpcode.get(request)); }

bool hasReplyFrame(Opcode opcode) {
  const Shape shape = replyShapeOf(opcode);
  return shape != Shape::None && shape != Shape::Raw;
}

Bytes goodReply(Opcode opcode, Message message) {
  return makeReply(opcode, Status::Good, message, State::Done);
}

Bytes replyWith(Opcode opcode, State state) {
  return makeReply(opcode, Status::CheckCondition, Message::State, state);
}

Bytes replyWith(Opcode opcode, Status status) {
  return makeReply(opcode, status, Message::None,
                   status == Status::Good ? State::Done : State::Busy);
}

}  // namespace simulator
