// What the client does when the heap refuses it, on whichever of its threads. A program of its own,
// because it replaces the allocation functions.
#include <atomic>
#include <cstdlib>
#include <new>

#include "smb/scripted_server.h"
#include "smb/smbport.h"
#include "support/wait.h"

namespace {

using namespace test;
using smb::Control;
using smb::Error;

// While it lives, grants so many allocations and then refuses one, or all that follow.
class Shortage {
 public:
  Shortage(int grants, bool lasts) {
    lasts_ = lasts;
    grants_ = grants;
  }
  ~Shortage() { grants_ = kPlenty; }

  static bool hasBegun() { return grants_ < 0; }
  static void spareThisThread() { isSpared_ = true; }

  static bool refuses() {
    if (isSpared_) return false;
    const int left = grants_--;
    return left == 0 || (left < 0 && lasts_);
  }

 private:
  static constexpr int kPlenty = 1 << 30;
  static inline std::atomic<int> grants_ = kPlenty;
  static inline std::atomic<bool> lasts_ = false;
  static inline thread_local bool isSpared_ = false;
};

Reply replyTo(uint8_t request) {
  switch (request) {
    case command::kNegotiate:
      return Profile{.capabilities = kUnicode}.reply();
    case command::kSessionSetup:
      return setupReply(join({Bytes(1), ucs2(u"A system with a long name"), Bytes(2)}));
    case command::kRead:
      return {join({le16(900), Bytes(8)}), join({{1}, le16(900), Bytes(900)})};
    case command::kWrite:
      return {le16(900)};
    case command::kTransaction2Secondary:
      return {join({le16(0), le16(900), Bytes(8), le16(900), le16(55), Bytes(4)}), Bytes(900)};
    default:
      return {};
  }
}

// Answers one connection after another, until one begins with a keep-alive.
void serve(Listener& listener) {
  Shortage::spareThisThread();
  while (true) {
    Connection client = listener.accept();
    while (const auto packet = client.receivePacket()) {
      if (packet->size() == 4) return;
      Message request{slice(*packet, 4, packet->size() - 4)};
      const Reply reply = replyTo(request.command());
      if (request.command() == command::kTransaction2Secondary) {
        request.all[4] = command::kTransaction2;
      }
      client.send(framed(reply.to(request)));
    }
  }
}

// Every command that needs memory, with records that need none. The result is the first failure.
Error useEverything(const Bytes& address) {
  constexpr smb::DeviceNumber kMinor = 1;
  uint8_t memory[1500] = {};
  const smb::Address buffer = uintptr_t(memory);
  smb::NegotiateRecord negotiate{.serverAddressLength = uint32_t(address.size()),
                                 .localAddressLength = uint32_t(address.size()),
                                 .serverAddress = uintptr_t(address.data()),
                                 .localAddress = uintptr_t(address.data()),
                                 .serverName = "A server with a long name"};
  smb::SessionSetupRecord logOn{.userName = "A user with a long name", .password = "Password"};
  smb::TreeRecord tree{.name = "A share with a long name"};
  smb::SimpleRequestRecord simple{.command = command::kQueryDisk};
  smb::TransferRecord transfer{.count = 900, .buffer = buffer};
  smb::TransactionRecord transaction{
      .dataCount = sizeof memory, .dataLimit = 900, .data = buffer, .replyData = buffer};
  const std::pair<Control, void*> commands[] = {
      {Control::Negotiate, &negotiate},    {Control::SessionSetup, &logOn},
      {Control::TreeConnect, &tree},       {Control::SimpleRequest, &simple},
      {Control::Read, &transfer},          {Control::Write, &transfer},
      {Control::Transaction, &transaction}};

  Error error = smb::smbport_init();
  if (!failed(error)) error = smb::smb_device_open(0);
  if (error == Error::Busy) error = smb::smb_device_open(kMinor);
  for (const auto& [command, record] : commands) {
    if (!failed(error)) error = smb::smb_device_control(kMinor, command, record);
  }
  // The minor may never have been opened.
  static_cast<void>(smb::smb_device_close(kMinor));
  smb::smbport_cleanup();
  return error;
}

TEST(Memory, AShortageAnywhereIsAnErrorAndLeavesNothingBehind) {
  ASSERT_TRUE(platform::startSockets().ok());
  Listener listener;
  const Bytes address = netbiosAddress(listener.address(), "SERVER");
  const auto server = start([&] { serve(listener); });
  // Its thread must not take a grant while it starts.
  EXPECT_EQ(useEverything(address), Error::None);

  for (const bool lasts : {false, true}) {
    int refusals = 0;
    for (int grants = 0;; ++grants) {
      const Watchdog watchdog("every command to end under a shortage", kLongestJob);
      std::optional<Shortage> shortage(std::in_place, grants, lasts);
      const Error error = useEverything(address);
      const bool wasShort = Shortage::hasBegun();
      shortage.reset();

      // A circuit whose I/O thread ran short is given up. Farewells may fail unnoticed.
      refusals += error == Error::OutOfMemory;
      EXPECT_TRUE(!failed(error) ||
                  (wasShort && (error == Error::OutOfMemory || error == Error::NotConnected)))
          << "error " << int(error) << " after " << grants;
      if (!wasShort) break;
    }
    EXPECT_GT(refusals, 20);
  }
  connectTo(listener.address()).send(framed({}, 0x85));
}

}  // namespace

void* operator new(size_t size, const std::nothrow_t&) noexcept {
  return Shortage::refuses() ? nullptr : std::malloc(size ? size : 1);
}

void* operator new(size_t size) {
  if (void* block = operator new(size, std::nothrow)) return block;
  throw std::bad_alloc();
}

void* operator new[](size_t size) { return operator new(size); }

void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, size_t) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete[](void* block, size_t) noexcept { std::free(block); }
