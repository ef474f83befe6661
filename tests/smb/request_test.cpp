// What goes into a request, on a circuit that has no connection.
#include "smb/client/request.h"

#include <gtest/gtest.h>

#include "smb/client/device_requests.h"
#include "smb/client/file_transfer.h"
#include "smb/client/session_commands.h"
#include "smb/client/share_commands.h"
#include "smb/client/transaction.h"
#include "smb/support/smb_client.h"
#include "smb/support/wire.h"

namespace {

using namespace smb;
using test::fromHex;
using Level = ConnectionObject::Level;

class RequestTest : public testing::Test {
 protected:
  RequestTest() {
    smb_co_init(circuit, Level::Circuit);
    adopt(list, circuit);
  }

  // Requests are made and released under it, as everywhere in the client. The analysis does not
  // see a lock that a member holds, so each test asserts it first.
  const Locked lock{globalLock()};
  ConnectionObject list;
  Circuit circuit;
  Context context;
};

TEST_F(RequestTest, ANegotiateAsksForNoSignaturesAndAnOddWordIsNotCounted) {
  assertGlobalLockHeld("fixture");
  circuit.headerFlags2 = 0xC805;
  circuit.nextMid = 0x1234;
  smb_rq rq;
  ASSERT_EQ(smb_rq_setup(rq, circuit, Command::Negotiate, context), Error::None);
  smb_rq_wend(rq);
  smb_rq_bend(rq);
  smb_rq_wbegin(rq);
  mb_put_mem(rq.message, Bytes{1, 2, 3});
  smb_rq_wend(rq);
  EXPECT_EQ(flatten(rq.message.head.get()),
            fromHex("ff534d42 72 00000000 08 01c8 0000 0000000000000000 0000 0000 0100 0000 3412"
                    "01 010203"));
}

TEST_F(RequestTest, AByteCountThatDoesNotFitIsZeroOnlyWhereTheWordsSayIt) {
  assertGlobalLockHeld("fixture");
  circuit.server.capabilities = capability::kLargeWrite;
  for (const auto& [command, count] :
       {std::pair(Command::WriteAndX, 0), {Command::ReadAndX, 0xFFFF}}) {
    smb_rq rq;
    EXPECT_EQ(smb_rq_setup(rq, circuit, command, context), smb::Error::None);
    smb_rq_bbegin(rq);
    mb_put_mem(rq.message, Bytes(0x10001));
    smb_rq_bend(rq);
    EXPECT_EQ(test::le16At(flatten(rq.message.head.get()), header::kSize), count);
  }
}

TEST_F(RequestTest, OnlyCircuitsAndSharesInTheTreeTakeRequests) {
  assertGlobalLockHeld("fixture");
  Circuit looseCircuit;
  Share looseShare, shareOfLooseCircuit;
  looseCircuit.level = Level::Circuit;
  looseShare.level = shareOfLooseCircuit.level = Level::Share;
  adopt(looseCircuit, shareOfLooseCircuit);

  ConnectionObject* const targets[] = {&list, &looseCircuit, &looseShare, &shareOfLooseCircuit};
  for (ConnectionObject* target : targets) {
    std::unique_ptr<smb_rq> rq;
    smb_trans transaction;
    EXPECT_EQ(smb_rq_create(*target, Command::Echo, context, rq), Error::InvalidArgument);
    EXPECT_EQ(smb_t2_setup(transaction, *target, {}, context), Error::InvalidArgument);
  }
}

#ifndef NDEBUG
// Only a build with assertions checks the lock at run time, so only such a build has this test.
// The analysis does not follow a unique_ptr into the request's destructor, so only the run-time
// check stands between a reset without the lock and a release that races the I/O thread.
struct RequestDeathTest : RequestTest {
  RequestDeathTest() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(RequestDeathTest, AResetWithoutTheGlobalLockStopsABuildWithAssertions) {
  assertGlobalLockHeld("fixture");
  std::unique_ptr<smb_rq> rq;
  ASSERT_EQ(smb_rq_create(circuit, Command::Echo, context, rq), Error::None);
  EXPECT_DEATH(
      {
        const Unlocked others(globalLock());
        rq.reset();
      },
      "request\\.cpp:[0-9]+: entered without the lock that it needs, from a deleter");
}
#endif

// Each command that sets up a request gives up when that fails, whatever it had to do before.
TEST_F(RequestTest, ACommandOutsideTheTreeFailsAsItsSetupDoes) {
  assertGlobalLockHeld("fixture");
  Circuit looseCircuit;
  Share share;
  looseCircuit.level = Level::Circuit;
  share.level = Level::Share;
  adopt(looseCircuit, share);
  looseCircuit.readMax = looseCircuit.writeMax = 100;
  looseCircuit.server.offerTaken = true;
  const Context& io = looseCircuit.io.context;
  Bytes buffer(100, 0x5A);
  const auto transfer = [&](auto move) {
    uio data = uio_new(0, Direction::Read);
    uio_add_segment(data, buffer);
    return move(share, 1, data, context);
  };
  SimpleRequestRecord simple{.command = uint8_t(Command::Echo)};

  const std::pair<const char*, std::function<Error()>> commands[] = {
      {"simple request",
       [&]() KF_REQUIRES(globalLock()) { return smb_devreq_simple(simple, share, context); }},
      {"tree connect",
       [&]() KF_REQUIRES(globalLock()) { return smb_smb_treeconnect(share, context); }},
      {"tree disconnect",
       [&]() KF_REQUIRES(globalLock()) { return smb_cmd_tree_disconnect(share, context); }},
      {"echo", [&]() KF_REQUIRES(globalLock()) { return smb_cmd_echo(looseCircuit); }},
      {"negotiate",
       [&]() KF_REQUIRES(globalLock()) { return smb_smb_negotiate(looseCircuit, io, &context); }},
      {"session setup",
       [&]() KF_REQUIRES(globalLock()) { return smb_smb_ssnsetup(looseCircuit, io); }},
      {"logoff", [&]() KF_REQUIRES(globalLock()) { return smb_smb_ssnclose(looseCircuit, io); }},
      {"read", [&]() KF_REQUIRES(globalLock()) { return transfer(smb_read_transfer); }},
      {"write", [&]() KF_REQUIRES(globalLock()) { return transfer(smb_write_transfer); }},
  };
  // The core commands, then the AndX ones and NTLMSSP.
  for (const uint32_t capabilities :
       {0u, capability::kLargeFiles | capability::kExtendedSecurity}) {
    looseCircuit.server.capabilities = capabilities;
    for (const auto& [name, run] : commands) {
      // So that there is a tree to disconnect and a session to log off.
      share.treeId = looseCircuit.userId = 1;
      EXPECT_EQ(run(), Error::InvalidArgument) << name << " with capabilities " << capabilities;
    }
  }
}

}  // namespace
