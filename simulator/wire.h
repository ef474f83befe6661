// The scan protocol's words, as the device knows them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "simulator/page/image.h"

namespace simulator {

using Bytes = std::vector<uint8_t>;

inline constexpr uint16_t kPort = 9400;
inline constexpr uint32_t kUnitsPerInch = 1200;

enum class Opcode : uint8_t {
  Abort = 0x06,
  Inquiry = 0x12,
  ExtendedInquiry = 0x13,
  Reserve = 0x16,
  Release = 0x17,
  CheckStartEvent = 0x20,
  TimeoutProtocol = 0x22,
  SetWindow = 0x24,
  SetExtendedWindow = 0x25,
  Read = 0x28,
  ReadImage = 0x29,
  ObjectPosition = 0x31,
  ExchangePublicKey = 0x64,
  UserAuthentication = 0x66,
};

// Such as "read-image"; empty for a byte that is no command.
std::string_view nameOf(Opcode opcode);
std::optional<Opcode> opcodeNamed(std::string_view name);

// The frame in which a command comes. A byte that is no command comes without fields.
struct RequestShape {
  size_t size;
  uint8_t lengthByte;
};
RequestShape requestShapeOf(Opcode opcode);

// The frame in which a command is answered.
enum class Shape { None, Raw, Short, Read, Inquiry, Long };
Shape replyShapeOf(Opcode opcode);

enum class Status : uint8_t {
  Good = 0,
  CheckCondition = 2,
  Cancel = 4,
  Busy = 8,
  InUse = 9,
  NotSupported = 255,
};

enum class State : uint16_t {
  Done = 0x0001,
  NoDocument = 0x0010,
  Jam = 0x0020,
  CoverOpen = 0x0040,
  WarmingUp = 0x0080,
  Locked = 0x0100,
  InvalidArea = 0x0200,
  Busy = 0x0400,
  SecurityError = 0x0800,
  Banknote = 0x1000,
  QuotaExceeded = 0x2000,
};

enum class Source : uint8_t {
  DuplexShortEdge = 0x10,
  DuplexLongEdge = 0x11,
  Feeder = 0x20,
  Flatbed = 0x40,
  Auto = 0x80,
};

enum class Compression : uint8_t { None = 0, Jbig = 4, Jpeg = 6 };

enum class LoginKind : uint8_t { Accounting = 0, IdOnly = 1, Token = 2, PinCode = 3 };

enum class LoginResult : uint8_t {
  Success = 0,
  InvalidId = 1,
  InvalidPassword = 2,
  NoPermission = 3,
  InsufficientQuota = 4,
  Error = 255,
};

// What SET WINDOW PARAMETERS asks for. Lengths are in 1/1200 inch.
struct Window {
  uint32_t left = 0;
  uint32_t top = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  unsigned xDpi = 0;
  unsigned yDpi = 0;
  ColorMode mode = ColorMode::Color;
  Compression compression = Compression::None;
  Source source = Source::Flatbed;
  unsigned pageCount = 0;  // 0: no limit
};

}  // namespace simulator
