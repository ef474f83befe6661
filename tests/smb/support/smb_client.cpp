#include "smb/support/smb_client.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "smb/smbport.h"
#include "smb/support/commands.h"
#include "smb/support/wire.h"

namespace test {
namespace {

using smb::Control;
using smb::Error;

void require(Error error, const char* step) {
  if (failed(error)) throw std::runtime_error(step + (": error " + std::to_string(int(error))));
}

smb::Address addressOf(const auto& bytes) { return reinterpret_cast<uintptr_t>(bytes.data()); }

template <size_t Size>
void fill(char (&field)[Size], std::string_view text) {
  text.copy(field, Size);
}

}  // namespace

SmbRunning::SmbRunning() { require(smb::smbport_init(), "start"); }
SmbRunning::~SmbRunning() { smb::smbport_cleanup(); }

Bytes netbiosAddress(const SmbAddress& address, std::string_view name) {
  constexpr size_t kNameSize = 16;
  Bytes bytes = join({{54, 0, 0, 0, 16, 2, uint8_t(address.port >> 8), uint8_t(address.port)},
                      {address.host.begin(), address.host.end()},
                      Bytes(8),
                      {2 * kNameSize}});
  for (size_t i = 0; i < kNameSize; ++i) {
    const char character = i < name.size() ? name[i] : ' ';
    bytes.push_back(uint8_t('A' + character / 16));
    bytes.push_back(uint8_t('A' + character % 16));
  }
  bytes.push_back(0);
  return bytes;
}

SmbClient::SmbClient() {
  if (smb::smb_device_open(0) != Error::Busy) throw std::runtime_error("no new minor");
  while (smb::smb_device_open(minor_) == Error::Busy) ++minor_;
}

Error SmbClient::negotiate(const SmbAddress& server) {
  const Bytes serverAddress = netbiosAddress(server, "SERVER");
  const Bytes localAddress = netbiosAddress({}, "SCANNER");
  negotiation.serverAddress = addressOf(serverAddress);
  negotiation.serverAddressLength = uint32_t(serverAddress.size());
  negotiation.localAddress = addressOf(localAddress);
  negotiation.localAddressLength = uint32_t(localAddress.size());
  fill(negotiation.serverName, "SERVER");
  fill(negotiation.localName, "SCANNER");
  return control(Control::Negotiate, &negotiation);
}

Error SmbClient::logOn(uint32_t flags, std::string_view user, std::string_view password,
                       std::string_view domain) const {
  smb::SessionSetupRecord record{.requestedFlags = flags};
  fill(record.userName, user);
  std::ranges::transform(record.userName, record.ntlmV2UserName,
                         [](unsigned char letter) { return char(std::toupper(letter)); });
  fill(record.password, password);
  fill(record.domain, domain);
  return control(Control::SessionSetup, &record);
}

Error SmbClient::connectTree(std::string_view share, smb::ShareType type) const {
  smb::TreeRecord record{.type = type};
  fill(record.name, share);
  return control(Control::TreeConnect, &record);
}

void SmbClient::connect(const SmbAddress& server, std::string_view share, smb::ShareType type) {
  require(negotiate(server), "negotiate");
  require(logOn(), "session setup");
  require(connectTree(share, type), "tree connect");
}

bool SmbClient::isConnected() const {
  uint16_t state = 0;
  require(control(Control::SessionState, &state), "session state");
  return Error(state) == Error::AlreadyConnected;
}

uint32_t SmbClient::circuitFlags() const {
  uint32_t flags = 0;
  require(control(Control::CircuitFlags, &flags), "circuit flags");
  return flags;
}

std::string SmbClient::serverOs() const {
  smb::ServerNamesRecord names;
  require(control(Control::ServerNames, &names), "server names");
  return names.operatingSystem;
}

SmbReply SmbClient::request(uint8_t command, const Bytes& words, const Bytes& bytes,
                            uint32_t replyRoom) const {
  Bytes reply(replyRoom);
  smb::SimpleRequestRecord record{
      .command = command,
      .wordCount = uint8_t(words.size() / 2),
      .byteCount = uint16_t(bytes.size()),
      .replyBufferSize = replyRoom,
      .words = addressOf(words),
      .bytes = addressOf(bytes),
      .replyBuffer = addressOf(reply),
  };
  const Error error = control(Control::SimpleRequest, &record);
  if (failed(error)) return {error, record.ntStatus};
  const size_t wordsSize = 2 * size_t{record.replyWordCount};
  return {error, record.ntStatus, slice(reply, 0, wordsSize),
          slice(reply, wordsSize, record.replyByteCount)};
}

SmbTransactionReply SmbClient::transact(const SmbTransaction& transaction) const {
  SmbTransactionReply reply{.parameters = Bytes(transaction.parameterLimit),
                            .data = Bytes(transaction.dataLimit)};
  // Without a terminator behind it, as a caller may pass it.
  const Bytes name = bytesOf(transaction.name);
  smb::TransactionRecord record{
      .nameLength = uint32_t(name.size()),
      .setupCount = uint16_t(transaction.setup.size()),
      .parameterCount = uint16_t(transaction.parameters.size()),
      .dataCount = uint16_t(transaction.data.size()),
      .parameterLimit = transaction.parameterLimit,
      .dataLimit = transaction.dataLimit,
      .name = addressOf(name),
      .parameters = addressOf(transaction.parameters),
      .data = addressOf(transaction.data),
      .replyParameters = addressOf(reply.parameters),
      .replyData = addressOf(reply.data),
  };
  for (size_t i = 0; i < std::size(record.setup) && i < transaction.setup.size(); ++i) {
    record.setup[i] = transaction.setup[i];
  }

  reply.error = control(Control::Transaction, &record);
  reply.status = record.ntStatus;
  reply.parameters.resize(record.parameterLimit);
  reply.data.resize(record.dataLimit);
  return reply;
}

uint16_t SmbClient::open(std::u16string_view name) const {
  constexpr uint32_t kReadAndWrite = 0x0002019F;
  constexpr uint32_t kShareAll = 7;
  constexpr uint32_t kOpenOrCreate = 3;
  constexpr uint32_t kImpersonation = 2;
  constexpr size_t kFileIdOffset = 5;
  const Bytes words =
      join({fromHex("ff000000 00"), le16(2 * name.size()), Bytes(8), le32(kReadAndWrite), Bytes(12),
            le32(kShareAll), le32(kOpenOrCreate), le32(0), le32(kImpersonation), Bytes(1)});
  const SmbReply reply =
      request(command::kNtCreateAndX, words, join({Bytes(1), ucs2(name), Bytes(2)}));
  require(reply.error, "open");
  return le16At(reply.words, kFileIdOffset);
}

void SmbClient::close(uint16_t fileId) const {
  require(request(command::kClose, join({le16(fileId), le32(0)})).error, "close");
}

Error SmbClient::read(uint16_t fileId, uint64_t offset, Bytes& bytes) const {
  return transfer(Control::Read, fileId, offset, bytes);
}

Error SmbClient::write(uint16_t fileId, uint64_t offset, Bytes& bytes) const {
  return transfer(Control::Write, fileId, offset, bytes);
}

Error SmbClient::transfer(Control command, uint16_t fileId, uint64_t offset, Bytes& bytes) const {
  smb::TransferRecord record{.count = uint32_t(bytes.size()),
                             .offset = offset,
                             .fileId = fileId,
                             .buffer = addressOf(bytes)};
  const Error error = control(command, &record);
  bytes.resize(record.count);
  return error;
}

}  // namespace test
