#include "smb/support/relay.h"

#include <utility>

#include "support/wait_core.h"

namespace test {

Relay::Relay(const SmbAddress& server) : server_(server) {
  thread_ = std::thread([this] {
    for (Connection client = listener_.acceptWhenever(); !stopping_;
         client = listener_.acceptWhenever()) {
      serve(std::move(client));
    }
  });
}

Relay::~Relay() {
  stopping_ = true;
  const Connection wakeUp = connectTo(address());
  awaitEnd(thread_, "the relay's thread to end");
}

Bytes Relay::takeCommands() {
  const primitives::MutexLock lock(mutex_);
  return std::exchange(commands_, {});
}

// A new connection ends the one before it.
void Relay::serve(Connection client) {
  Connection server = connectTo(server_);
  platform::SocketWatch watches[] = {
      {&client.socket(), true}, {&server.socket(), true}, {&listener_.socket(), true}};
  while (platform::Socket::wait(watches, {}).ok() && !watches[2].readable) {
    if (watches[0].readable && !pass(client, server, true)) return;
    if (watches[1].readable && !pass(server, client, false)) return;
  }
}

bool Relay::pass(Connection& sender, Connection& receiver, bool isRequest) {
  constexpr size_t kCommandOffset = 8;
  std::optional<Bytes> packet = sender.receivePacket();
  if (!packet) return false;
  const primitives::MutexLock lock(mutex_);
  if (isRequest) commands_.push_back(packet->at(kCommandOffset));
  const Hook& hook = isRequest ? requestHook_ : replyHook_;
  if (hook) return hook(*packet, receiver);
  receiver.send(*packet);
  return true;
}

}  // namespace test
