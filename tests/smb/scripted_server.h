// A fixture whose test plays the server, while the client's calls run on other threads. Time stands
// still unless the test moves it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <stdexcept>

#include "primitives/md5.h"
#include "smb/client/connections.h"
#include "smb/support/commands.h"
#include "smb/support/deadline_clock.h"
#include "smb/support/peer.h"
#include "smb/support/wire.h"
#include "support/wait.h"

namespace test {

// Security modes.
constexpr uint8_t kUserLevel = 1;
constexpr uint8_t kEncrypted = 2;
constexpr uint8_t kMustSign = 12;

// Capabilities.
constexpr uint32_t kUnicode = 0x4;
constexpr uint32_t kLargeFiles = 0x8;
constexpr uint32_t kLargeRead = 0x4000;
constexpr uint32_t kLargeWrite = 0x8000;
constexpr uint32_t kUnix = 0x800000;
constexpr uint32_t kExtendedSecurity = 0x80000000;

constexpr uint16_t kDosErrors = 0x0001;  // as a reply's flags2
constexpr uint16_t kFileId = 0x4321;

// How long an I/O thread with nothing to do sleeps.
constexpr std::chrono::seconds kIdleSleep(2);

// What a server says of itself. The challenge is that of the examples in MS-NLMP.
struct Profile {
  uint8_t mode = kUserLevel | kEncrypted;
  uint16_t slots = 50;
  uint32_t maxBuffer = 1048;
  uint32_t capabilities = 0;
  Bytes challenge = fromHex("0123456789abcdef");
  Bytes blob;

  Reply reply() const {
    return {join({le16(0),
                  {mode},
                  le16(slots),
                  le16(1),
                  le32(maxBuffer),
                  le32(0),
                  le32(0x5E55),
                  le32(capabilities),
                  Bytes(10),
                  {uint8_t(challenge.size())}}),
            join({challenge, blob})};
  }
};

inline Reply setupReply(const Bytes& names = {}, uint16_t action = 0) {
  return {join({fromHex("ff000000"), le16(action)}), names};
}

// The response to that challenge for "Password".
constexpr char kNtlmResponse[] = "67c43011f30298a2ad35ece64f16331c44bdbed927841f94";

// With the key of a session that began with that response.
inline Bytes sign(Bytes message, uint32_t sequence) {
  const Bytes key = join({fromHex("d87262b0cde4b1cb7499becccdf10784"), fromHex(kNtlmResponse)});
  std::ranges::copy(join({le32(sequence), le32(0)}), &message[14]);
  std::copy_n(primitives::Md5::of(join({key, message})).begin(), 8, &message[14]);
  return message;
}

auto start(auto call) { return std::async(std::launch::async, call); }

auto locked(auto call) {
  const smb::Locked lock(smb::globalLock());
  return call();
}

class ScriptedServer : public testing::Test {
 protected:
  Message expect(uint8_t command) {
    const auto packet = server.receivePacket();
    if (!packet) throw std::runtime_error("the client has hung up");
    Message message{slice(*packet, 4, packet->size() - 4)};
    if (message.command() == command) return message;
    server.close();
    throw std::runtime_error("unexpected message " + toHex(message.all));
  }

  void answer(const Message& request, const Reply& reply) {
    server.send(framed(reply.to(request)));
  }

  Message serve(uint8_t command, const Reply& reply = {}) {
    Message request = expect(command);
    answer(request, reply);
    return request;
  }

  // Starts over, with a new minor and no connection.
  void restart() {
    server.close();
    client.emplace();
  }

  smb::Error negotiate(const Reply& reply) {
    auto result = start([&] { return client->negotiate(listener.address()); });
    server = listener.accept();
    serve(command::kNegotiate, reply);
    return awaitResult(result, "the negotiate to end");
  }

  // These two return the client's request.
  Message logOn(uint32_t flags = 0, const Reply& reply = setupReply()) {
    auto result = start([&] { return client->logOn(flags, "User", "Password", "Domain"); });
    const Message request = serve(command::kSessionSetup, reply);
    EXPECT_EQ(awaitResult(result, "the log-on to end"), smb::Error::None);
    return request;
  }

  Message connectTree(std::string_view share = "scans", smb::ShareType type = {}) {
    auto result = start([&] { return client->connectTree(share, type); });
    const Message request = serve(command::kTreeConnect);
    EXPECT_EQ(awaitResult(result, "the tree connect to end"), smb::Error::None);
    return request;
  }

  void connect(const Profile& profile = {}) {
    restart();
    EXPECT_EQ(negotiate(profile.reply()), smb::Error::None);
    logOn();
    connectTree();
  }

  std::future<SmbReply> startRequest(uint32_t replyRoom = 4096) {
    return start([=, this] { return client->request(command::kQueryDisk, {}, {}, replyRoom); });
  }

  // The records behind the client's minor, for what no device command does. They are touched under
  // the global lock.
  smb::Circuit& circuit() {
    smb::assertGlobalLockHeld("fixture");
    const Bytes address = netbiosAddress(listener.address(), "SERVER");
    smb::NegotiateRecord record{.serverAddressLength = uint32_t(address.size()),
                                .serverAddress = uintptr_t(address.data())};
    smb::ConnectOptions options;
    smb::Circuit* found = nullptr;
    if (failed(smb_sm_connect(record, context, found, options))) {
      throw std::runtime_error("no circuit");
    }
    smb_co_rele(*found, context);
    return *found;
  }

  smb::Share& share() {
    smb::assertGlobalLockHeld("fixture");
    return static_cast<smb::Share&>(*circuit().children.at(0));
  }

  const smb::Context context{};

  // Whatever else the test waits for, in a call of its own or in the farewells of the client and
  // its threads, which it cannot otherwise bound. It is the last to go.
  const Watchdog watchdog{"the test, with its client's farewells, to end", kLongestJob};

  // The server goes first, so that the client does not wait for its farewells to be answered.
  DeadlineClock clock;
  SmbRunning running;
  std::optional<SmbClient> client{std::in_place};
  Listener listener;
  Connection server;
};

}  // namespace test
