// What callers hand to smb_device_control. The codes and the layouts are a binary interface, the
// same for 32 and 64 bits. A text ends at its first NUL or with its field.
#pragma once

#include <cstdint>

namespace smb {

// A code holds the direction in its top bits, the size of its record in bits 16 to 28, the group
// 'n' and a number.
enum class Control : uint32_t {
  Negotiate = 0xC6786E6D,       // NegotiateRecord; binds a circuit
  SessionSetup = 0x89C86E6E,    // SessionSetupRecord
  TreeConnect = 0x81086E6F,     // TreeRecord; binds a share
  TreeDisconnect = 0x81086E70,  // TreeRecord, of which only the version is read
  SimpleRequest = 0xC0406E66,   // SimpleRequestRecord
  Transaction = 0xC0606E67,     // TransactionRecord
  Read = 0xC0286E6B,            // TransferRecord
  Write = 0xC0286E6C,           // TransferRecord
  CloseSession = 0x40026EC9,    // lets go of the share and the circuit
  Cancel = 0x40026EC8,          // for good, and for every minor that shares the circuit
  Interrupt = 0x40026E73,       // ends a negotiate that waits for its connection
  SessionState = 0x40026E72,    // uint16_t: the number of AlreadyConnected or NotConnected
  HeaderFlags2 = 0x40026E71,    // uint16_t
  CircuitFlags = 0x40046E74,    // uint32_t
  ServerNames = 0x42006E75,     // ServerNamesRecord
};

constexpr uint32_t kRecordVersion = 160;

// A pointer. Bits beyond a pointer's width are cleared.
using Address = uint64_t;

namespace circuit_flag {
// The server's security mode.
constexpr uint32_t kUserLevel = 0x01;
constexpr uint32_t kEncryptedPasswords = 0x02;
constexpr uint32_t kSignaturesRequired = 0x08;

// What the client has found out.
constexpr uint32_t kLargeReadsOnly = 0x00000100;
constexpr uint32_t kWindows5 = 0x00000200;
constexpr uint32_t kSmallServer = 0x00000400;
constexpr uint32_t kKerberosOffered = 0x00020000;
constexpr uint32_t kUseNtlmssp = 0x00040000;
constexpr uint32_t kHasSession = 0x00080000;

// What the caller asks for.
constexpr uint32_t kFromCaller = 0x7FF00000;
constexpr uint32_t kPrivate = 0x00100000;  // never shared with another minor
constexpr uint32_t kKerberos = 0x00200000;
constexpr uint32_t kGuest = 0x00400000;  // also set when the server made the session a guest's
constexpr uint32_t kAnonymous = 0x00800000;
constexpr uint32_t kNoLmResponse = 0x02000000;
constexpr uint32_t kNtlmV2Required = 0x04000000;
constexpr uint32_t kNtlmResponses = 0x10000000;  // in NTLMSSP, in place of NTLMv2
constexpr uint32_t kTakeServerDomain = 0x20000000;
}  // namespace circuit_flag

struct NegotiateRecord {
  static constexpr uint32_t kAlsoTry139 = 0x1;  // in
  static constexpr uint32_t kReused = 0x4;      // out

  uint32_t version = kRecordVersion;
  uint32_t options = 0;
  uint32_t serverCapabilities = 0;  // out
  uint32_t circuitFlags = 0;        // out
  uint32_t serverAddressLength = 0;
  uint32_t localAddressLength = 0;
  Address serverAddress = 0;  // both as NetbiosAddress describes
  Address localAddress = 0;
  uint32_t requestedFlags = 0;
  uint32_t reconnectSeconds = 0;
  uint32_t ownerId = 0;
  uint8_t unused[20] = {};
  char serverName[256] = {};
  char localName[16] = {};
  char clientPrincipalUser[129] = {};          // out, of a circuit that was reused
  alignas(8) char serverPrincipal[1025] = {};  // out, when the server offers Kerberos
  alignas(8) char userName[129] = {};          // whose circuit to reuse; out: whose it is
  uint64_t reserved = 0;
};

struct SessionSetupRecord {
  uint32_t version = kRecordVersion;
  uint32_t requestedFlags = 0;
  char userName[129] = {};
  alignas(8) char ntlmV2UserName[129] = {};  // the caller puts it in upper case
  alignas(8) char password[129] = {};
  alignas(8) char domain[16] = {};
  char clientPrincipal[1025] = {};
  alignas(8) char serverPrincipal[1025] = {};
  uint64_t reserved = 0;
};

enum class ShareType : uint32_t { Disk, Printer, Device, Ipc };

struct TreeRecord {
  uint32_t version = kRecordVersion;
  ShareType type = ShareType::Disk;
  char name[241] = {};
  uint64_t reserved = 0;
};

// The reply's flags2 says whether its NT status or its DOS error was stored.
struct SimpleRequestRecord {
  uint32_t version = kRecordVersion;
  uint8_t command = 0;
  uint8_t wordCount = 0;
  uint16_t byteCount = 0;
  uint32_t replyBufferSize = 0;
  uint16_t replyByteCount = 0;  // out, as are the next five
  uint16_t replyFlags2 = 0;
  uint8_t replyWordCount = 0;
  alignas(4) uint8_t errorClass = 0;
  uint16_t errorCode = 0;
  uint32_t ntStatus = 0;
  Address words = 0;
  Address bytes = 0;
  Address replyBuffer = 0;  // takes the reply's words, and its bytes right after them
  uint64_t reserved = 0;
};

// TRANSACTION when it has a name, else TRANSACTION2.
struct TransactionRecord {
  uint32_t version = kRecordVersion;
  uint32_t nameLength = 0;
  uint16_t setupCount = 0;
  uint16_t parameterCount = 0;
  uint16_t dataCount = 0;
  uint16_t parameterLimit = 0;  // in: the room for the reply's; out: their length
  uint16_t dataLimit = 0;       // likewise
  uint16_t replyFlags2 = 0;     // out
  uint16_t setup[3] = {};
  alignas(8) uint8_t errorClass = 0;  // out, as are the next two
  uint16_t errorCode = 0;
  alignas(8) uint32_t ntStatus = 0;
  Address name = 0;
  Address parameters = 0;
  Address data = 0;
  Address replyParameters = 0;
  Address replyData = 0;
  uint64_t reserved = 0;
};

struct TransferRecord {
  uint32_t version = kRecordVersion;
  uint32_t count = 0;  // in: bytes to move; out: bytes moved
  uint64_t offset = 0;
  uint16_t fileId = 0;
  Address buffer = 0;
  uint64_t reserved = 0;
};

// A name that the server has not given leaves its field as it was.
struct ServerNamesRecord {
  char operatingSystem[256] = {};
  char lanManager[256] = {};
};

}  // namespace smb
