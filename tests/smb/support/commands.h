// SMB1's command codes, as the tests' own reading of the protocol.
#pragma once

#include <cstdint>

namespace test::command {

constexpr uint8_t kClose = 0x04;
constexpr uint8_t kRead = 0x0A;
constexpr uint8_t kWrite = 0x0B;
constexpr uint8_t kTransaction = 0x25;
constexpr uint8_t kTransactionSecondary = 0x26;
constexpr uint8_t kEcho = 0x2B;
constexpr uint8_t kReadAndX = 0x2E;
constexpr uint8_t kWriteAndX = 0x2F;
constexpr uint8_t kTransaction2 = 0x32;
constexpr uint8_t kTransaction2Secondary = 0x33;
constexpr uint8_t kTreeDisconnect = 0x71;
constexpr uint8_t kNegotiate = 0x72;
constexpr uint8_t kSessionSetup = 0x73;
constexpr uint8_t kLogoff = 0x74;
constexpr uint8_t kTreeConnect = 0x75;
constexpr uint8_t kQueryDisk = 0x80;
constexpr uint8_t kNtCreateAndX = 0xA2;

}  // namespace test::command
