#include "simulator/fault_plan.h"

#include "simulator/frame.h"
#include "simulator/page/random.h"

namespace simulator {
namespace {

bool matches(const When& when, const Command& command) {
  return when.times > 0 && command.number >= when.command &&
         when.opcode.value_or(command.opcode) == command.opcode &&
         (when.page == 0 || when.page == command.page) &&
         (when.block == 0 || when.block == command.block);
}

bool canStrike(const Fault& fault, Opcode opcode) {
  if (std::holds_alternative<State>(fault) || std::holds_alternative<Status>(fault)) {
    return hasReplyFrame(opcode);
  }
  return !std::holds_alternative<fault::Garbage>(fault) || replyShapeOf(opcode) != Shape::None;
}

// None of these bytes is a start code, a status or a frame's length, and none has the cancel bit.
Bytes garbage(size_t size) {
  constexpr uint8_t kAlwaysSet = 0x20;
  constexpr uint8_t kMaybeSet = 0x5B;
  Random random(size);
  Bytes bytes(size);
  for (uint8_t& byte : bytes) byte = kAlwaysSet | (random.below(UINT8_MAX) & kMaybeSet);
  return bytes;
}

}  // namespace

void FaultPlan::add(Fault fault, const When& when) { entries_.push_back({std::move(fault), when}); }

std::optional<Fault> FaultPlan::take(const Command& command) {
  for (Entry& entry : entries_) {
    if (!matches(entry.when, command) || !canStrike(entry.fault, command.opcode)) continue;
    if (entry.when.times != When::kAlways) --entry.when.times;
    return entry.fault;
  }
  return std::nullopt;
}

std::optional<Bytes> refusalBy(const Fault& fault, Opcode opcode) {
  if (const auto* state = std::get_if<State>(&fault)) return replyWith(opcode, *state);
  if (const auto* status = std::get_if<Status>(&fault)) return replyWith(opcode, *status);
  return std::nullopt;
}

std::optional<Bytes> changeBy(const Fault& fault, const Bytes& reply) {
  if (std::holds_alternative<fault::Garbage>(fault)) return garbage(reply.size());
  const auto* edit = std::get_if<fault::Edit>(&fault);
  if (!edit) return std::nullopt;
  Bytes changed = reply;
  edit->change(changed);
  return changed;
}

}  // namespace simulator
