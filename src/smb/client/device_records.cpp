// Holds the records to the layout that callers were compiled against.
#include "smb/client/device_records.h"

#include <bit>
#include <cstddef>

namespace smb {

// Offsets say nothing about byte order, so it is held apart: version 160 lies in memory as A0 00
// 00 00.
static_assert(std::endian::native == std::endian::little);

// The size is also part of the command's code: bits 16 to 28 of 0xC6786E6D hold 0x678, which is
// 1656. A record that grows no longer agrees with the code that callers send.
static_assert(sizeof(NegotiateRecord) == 1656);
static_assert(offsetof(NegotiateRecord, options) == 4);
static_assert(offsetof(NegotiateRecord, serverCapabilities) == 8);
static_assert(offsetof(NegotiateRecord, circuitFlags) == 12);
static_assert(offsetof(NegotiateRecord, serverAddressLength) == 16);
static_assert(offsetof(NegotiateRecord, localAddressLength) == 20);
static_assert(offsetof(NegotiateRecord, serverAddress) == 24);
static_assert(offsetof(NegotiateRecord, localAddress) == 32);
static_assert(offsetof(NegotiateRecord, requestedFlags) == 40);
static_assert(offsetof(NegotiateRecord, reconnectSeconds) == 44);
static_assert(offsetof(NegotiateRecord, ownerId) == 48);
// The 20 unused bytes fill the gap from the end of ownerId at 52, and must stay.
static_assert(offsetof(NegotiateRecord, serverName) == 72);
static_assert(offsetof(NegotiateRecord, localName) == 328);
static_assert(offsetof(NegotiateRecord, clientPrincipalUser) == 344);
// The text before it ends at 473, and alignas(8) moves this one to 480.
static_assert(offsetof(NegotiateRecord, serverPrincipal) == 480);
static_assert(offsetof(NegotiateRecord, userName) == 1512);

// 2504 is 0x9C8, as in 0x89C86E6E. The last text ends at 2489, reserved starts at 2496 and adds 8.
static_assert(sizeof(SessionSetupRecord) == 2504);
static_assert(offsetof(SessionSetupRecord, requestedFlags) == 4);
static_assert(offsetof(SessionSetupRecord, userName) == 8);
static_assert(offsetof(SessionSetupRecord, ntlmV2UserName) == 144);
static_assert(offsetof(SessionSetupRecord, password) == 280);
static_assert(offsetof(SessionSetupRecord, domain) == 416);
static_assert(offsetof(SessionSetupRecord, clientPrincipal) == 432);
static_assert(offsetof(SessionSetupRecord, serverPrincipal) == 1464);

// Shared by TreeConnect and TreeDisconnect, whose codes both hold 0x108. The name ends at 249, so
// seven bytes of padding precede reserved.
static_assert(sizeof(TreeRecord) == 264);
static_assert(offsetof(TreeRecord, type) == 4);
static_assert(offsetof(TreeRecord, name) == 8);

static_assert(sizeof(SimpleRequestRecord) == 64);
static_assert(offsetof(SimpleRequestRecord, command) == 4);
static_assert(offsetof(SimpleRequestRecord, wordCount) == 5);
static_assert(offsetof(SimpleRequestRecord, byteCount) == 6);
static_assert(offsetof(SimpleRequestRecord, replyBufferSize) == 8);
static_assert(offsetof(SimpleRequestRecord, replyByteCount) == 12);
static_assert(offsetof(SimpleRequestRecord, replyFlags2) == 14);
static_assert(offsetof(SimpleRequestRecord, replyWordCount) == 16);
// replyWordCount ends at 17; alignas(4) puts three bytes of padding before this field.
static_assert(offsetof(SimpleRequestRecord, errorClass) == 20);
static_assert(offsetof(SimpleRequestRecord, errorCode) == 22);
static_assert(offsetof(SimpleRequestRecord, ntStatus) == 24);
// ntStatus ends at 28, so this holds only where a uint64_t is aligned to 8 bytes; with 4 it would
// land at 28.
static_assert(offsetof(SimpleRequestRecord, words) == 32);
static_assert(offsetof(SimpleRequestRecord, bytes) == 40);
static_assert(offsetof(SimpleRequestRecord, replyBuffer) == 48);

static_assert(sizeof(TransactionRecord) == 96);
static_assert(offsetof(TransactionRecord, nameLength) == 4);
static_assert(offsetof(TransactionRecord, setupCount) == 8);
static_assert(offsetof(TransactionRecord, parameterCount) == 10);
static_assert(offsetof(TransactionRecord, dataCount) == 12);
static_assert(offsetof(TransactionRecord, parameterLimit) == 14);
static_assert(offsetof(TransactionRecord, dataLimit) == 16);
static_assert(offsetof(TransactionRecord, replyFlags2) == 18);
static_assert(offsetof(TransactionRecord, setup) == 20);
// The three setup words end at 26, and alignas(8) moves the error class on to 32.
static_assert(offsetof(TransactionRecord, errorClass) == 32);
static_assert(offsetof(TransactionRecord, errorCode) == 34);
static_assert(offsetof(TransactionRecord, ntStatus) == 40);
static_assert(offsetof(TransactionRecord, name) == 48);
static_assert(offsetof(TransactionRecord, parameters) == 56);
static_assert(offsetof(TransactionRecord, data) == 64);
static_assert(offsetof(TransactionRecord, replyParameters) == 72);
static_assert(offsetof(TransactionRecord, replyData) == 80);

static_assert(sizeof(TransferRecord) == 40);
static_assert(offsetof(TransferRecord, count) == 4);
static_assert(offsetof(TransferRecord, offset) == 8);
static_assert(offsetof(TransferRecord, fileId) == 16);
// fileId takes 16 to 18, and six bytes of padding follow.
static_assert(offsetof(TransferRecord, buffer) == 24);

// No version leads this record, since it is output only; the two texts fill it, 256 + 256.
static_assert(sizeof(ServerNamesRecord) == 512);
static_assert(offsetof(ServerNamesRecord, lanManager) == 256);

}  // namespace smb
