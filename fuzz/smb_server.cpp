// Any bytes as what a server answers, from the negotiate up to a transaction.
//
// The first two bytes are the caller's choices. Then comes a record for each reply: a byte of
// options, a length of two bytes, and the reply from its word count on. The header is made to fit
// the request, or no input would get past the first message.

#include <algorithm>
#include <thread>

#include "primitives/byte_reader.h"
#include "smb/support/commands.h"
#include "smb/support/peer.h"
#include "smb/support/wire.h"

namespace {

using namespace test;
using primitives::ByteReader;

constexpr uint8_t kHasStatus = 0x01;  // the record's first four bytes
constexpr uint8_t kDosErrors = 0x02;
constexpr uint8_t kRaw = 0x80;  // the record goes out as it is, and the server hangs up

constexpr size_t kHeaderSize = 32;

// False when there is no more to say.
bool sendRecord(Connection& client, const Message& request, ByteReader& script) {
  const uint8_t options = script.u8();
  const size_t length = script.u16le();
  ByteReader record(script.take(std::min(length, script.remaining())));
  if (script.failed()) return false;
  if (options & kRaw) {
    client.send(record.take(record.remaining()));
    return false;
  }
  Reply reply{.status = options & kHasStatus ? record.u32le() : 0};
  if (options & kDosErrors) reply.flags2 = 0;
  const auto body = record.take(record.remaining());
  client.send(framed(join({slice(reply.to(request), 0, kHeaderSize), {body.begin(), body.end()}})));
  return true;
}

// A transaction gets all the records that are left, so that the client never waits for one more.
void serve(Connection client, ByteReader script) {
  while (const auto packet = client.receivePacket()) {
    const Message request{slice(*packet, 4, packet->size() - 4)};
    do {
      if (!sendRecord(client, request, script)) return;
    } while (request.command() == command::kTransaction2);
  }
}

void use(const SmbAddress& server, uint8_t flags, uint8_t sizes) {
  constexpr unsigned kFirstLogonFlag = 22;
  SmbClient client;
  if (failed(client.negotiate(server))) return;
  if (failed(client.logOn(uint32_t{flags} << kFirstLogonFlag, "alice", "Password", ""))) return;
  client.serverOs();
  if (failed(client.connectTree("scans"))) return;

  Bytes bytes(sizes % 16 * 100 + 1);
  // Whatever the server answers is fine, as long as the client survives it.
  static_cast<void>(client.read(1, 0, bytes));
  static_cast<void>(client.write(1, 0, bytes));
  client.request(command::kQueryDisk, {}, {}, 64);
  client.transact({.data = Bytes(sizes / 16 * 100), .dataLimit = 300});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ByteReader input({data, size});
  const uint8_t flags = input.u8();
  const uint8_t sizes = input.u8();

  const SmbRunning running;
  Listener listener;
  std::thread server([&] { serve(listener.accept(), input); });
  use(listener.address(), flags, sizes);
  server.join();
  return 0;
}
