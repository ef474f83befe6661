#include "simulator/wire.h"

namespace simulator {
namespace {

struct CommandInfo {
  Opcode opcode;
  std::string_view name;
  Shape reply;
};

constexpr CommandInfo kCommands[] = {
    {Opcode::Abort, "abort", Shape::Short},
    {Opcode::Inquiry, "inquiry", Shape::Inquiry},
    {Opcode::ExtendedInquiry, "extended-inquiry", Shape::Long},
    {Opcode::Reserve, "reserve", Shape::Short},
    {Opcode::Release, "release", Shape::Short},
    {Opcode::CheckStartEvent, "check-start-event", Shape::Long},
    {Opcode::TimeoutProtocol, "timeout-protocol", Shape::None},
    {Opcode::SetWindow, "set-window", Shape::Short},
    {Opcode::SetExtendedWindow, "set-extended-window", Shape::Long},
    {Opcode::Read, "read", Shape::Read},
    {Opcode::ReadImage, "read-image", Shape::Raw},
    {Opcode::ObjectPosition, "object-position", Shape::Short},
    {Opcode::ExchangePublicKey, "exchange-public-key", Shape::Long},
    {Opcode::UserAuthentication, "user-authentication", Shape::Long},
};

CommandInfo infoOf(Opcode opcode) {
  for (const CommandInfo& command : kCommands) {
    if (command.opcode == opcode) return command;
  }
  return {opcode, "", Shape::Short};
}

}  // namespace

std::string_view nameOf(Opcode opcode) { return infoOf(opcode).name; }

std::optional<Opcode> opcodeNamed(std::string_view name) {
  for (const CommandInfo& command : kCommands) {
    if (command.name == name) return command.opcode;
  }
  return std::nullopt;
}

Shape replyShapeOf(Opcode opcode) { return infoOf(opcode).reply; }

}  // namespace simulator
