// The numbers of SMB1, dialect "NT LM 0.12".
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace smb {

enum class Command : uint8_t {
  Read = 0x0A,
  Write = 0x0B,
  Transaction = 0x25,
  TransactionSecondary = 0x26,
  Echo = 0x2B,
  ReadAndX = 0x2E,
  WriteAndX = 0x2F,
  CloseAndTreeDisconnect = 0x31,
  Transaction2 = 0x32,
  Transaction2Secondary = 0x33,
  TreeConnect = 0x70,
  TreeDisconnect = 0x71,
  Negotiate = 0x72,
  SessionSetupAndX = 0x73,
  LogoffAndX = 0x74,
  TreeConnectAndX = 0x75,
};

// The header that every message starts with, and where its fields lie.
namespace header {
constexpr std::array<uint8_t, 4> kProtocol = {0xFF, 'S', 'M', 'B'};
constexpr size_t kCommand = 4;
constexpr size_t kStatus = 5;
constexpr size_t kFlags = 9;
constexpr size_t kFlags2 = 10;
constexpr size_t kSignature = 14;
constexpr size_t kSignatureSize = 8;
constexpr size_t kTreeId = 24;
constexpr size_t kProcessId = 26;
constexpr size_t kUserId = 28;
constexpr size_t kMid = 30;
constexpr size_t kSize = 32;

constexpr uint8_t kCaselessNames = 0x08;  // in its flags
}  // namespace header

namespace flags2 {
constexpr uint16_t kLongNames = 0x0001;
constexpr uint16_t kSignatures = 0x0004;
constexpr uint16_t kExtendedSecurity = 0x0800;
constexpr uint16_t kNtStatus = 0x4000;
constexpr uint16_t kUnicode = 0x8000;
}  // namespace flags2

namespace capability {
constexpr uint32_t kUnicode = 0x4;
constexpr uint32_t kLargeFiles = 0x8;
constexpr uint32_t kNtSmbs = 0x10;
constexpr uint32_t kNtStatus = 0x40;
constexpr uint32_t kLargeRead = 0x4000;
constexpr uint32_t kLargeWrite = 0x8000;
constexpr uint32_t kUnix = 0x800000;
constexpr uint32_t kExtendedSecurity = 0x80000000;
}  // namespace capability

// In place of a user, tree or file id.
constexpr uint16_t kNoId = 0xFFFF;

// What a 16-bit count holds at most.
constexpr size_t kMaxCount = 0xFFFF;

// AndXCommand, AndXReserved and AndXOffset of a message that no further command is chained to.
constexpr std::array<uint8_t, 4> kNoAndX = {0xFF, 0, 0, 0};

using Challenge = std::array<uint8_t, 8>;

}  // namespace smb
