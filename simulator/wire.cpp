/*
 * Answers what is fixed about each scan command: its name, the frame of its request and the frame
 * of its reply. Lookups by opcode and by name search the same table, so they cannot disagree. A
 * byte outside the table yields a bare request and a short reply rather than an error.
 */
#include "simulator/wire.h"

namespace simulator {
namespace {

// The length byte counts what follows the first four bytes: 4 - 4 = 0 here, and 255 - 4 = 0xFB for
// the long frame.
constexpr RequestShape kBare{4, 0x00};
constexpr RequestShape kLong{255, 0xFB};
constexpr RequestShape kWindow{25, 0x13};  // its length byte says two bytes too few

struct CommandInfo {
  Opcode opcode;
  std::string_view name;
  RequestShape request;
  Shape reply;
};

constexpr CommandInfo kCommands[] = {
    {Opcode::Abort, "abort", kBare, Shape::Short},
    {Opcode::Inquiry, "inquiry", kBare, Shape::Inquiry},
    {Opcode::ExtendedInquiry, "extended-inquiry", kLong, Shape::Long},
    {Opcode::Reserve, "reserve", kBare, Shape::Short},
    {Opcode::Release, "release", kBare, Shape::Short},
    {Opcode::CheckStartEvent, "check-start-event", kLong, Shape::Long},
    {Opcode::TimeoutProtocol, "timeout-protocol", kLong, Shape::None},
    {Opcode::SetWindow, "set-window", kWindow, Shape::Short},
    {Opcode::SetExtendedWindow, "set-extended-window", kLong, Shape::Long},
    {Opcode::Read, "read", kBare, Shape::Read},
    {Opcode::ReadImage, "read-image", kBare, Shape::Raw},
    {Opcode::ObjectPosition, "object-position", kBare, Shape::Short},
    {Opcode::ExchangePublicKey, "exchange-public-key", kLong, Shape::Long},
    {Opcode::UserAuthentication, "user-authentication", kLong, Shape::Long},
};

CommandInfo infoOf(Opcode opcode) {
  for (const CommandInfo& command : kCommands) {
    if (command.opcode == opcode) return command;
  }
  return {opcode, "", kBare, Shape::Short};
}

}  // namespace

// The view outlives the temporary CommandInfo because the names are string literals.
std::string_view nameOf(Opcode opcode) { return infoOf(opcode).name; }

std::optional<Opcode> opcodeNamed(std::string_view name) {
  for (const CommandInfo& command : kCommands) {
    if (command.name == name) return command.opcode;
  }
  // An empty name ends here too, as no row has one.
  return std::nullopt;
}

RequestShape requestShapeOf(Opcode opcode) { return infoOf(opcode).request; }

Shape replyShapeOf(Opcode opcode) { return infoOf(opcode).reply; }

}  // namespace simulator
