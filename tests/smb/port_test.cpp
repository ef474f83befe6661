// The layer under the client: sleeps and threads, buffers, and sockets.
#include "smb/port/port.h"

#include <gtest/gtest.h>

#include <future>
#include <random>
#include <utility>
#include <vector>

#include "smb/port/build_chain.h"
#include "smb/port/kernel.h"
#include "smb/port/parse_chain.h"
#include "smb/port/socket.h"
#include "smb/port/wait_queue.h"
#include "smb/support/deadline_clock.h"
#include "smb/support/peer.h"
#include "smb/support/wire.h"
#include "support/wait.h"

namespace {

using namespace std::chrono_literals;
using namespace smb;
using test::join;
using test::noise;
using test::slice;

class KernelTest : public testing::Test {
 protected:
  static KernelThread* startThread(std::function<void()> body) KF_REQUIRES(globalLock()) {
    KernelThread* thread = nullptr;
    EXPECT_EQ(smbp_kernel_thread_start(std::move(body), thread), Error::None);
    return thread;
  }

  // Whatever the test waits for, on the library's sleeps and threads, which it cannot otherwise
  // bound. It is the last to go.
  const test::Watchdog watchdog{"the test, with its threads, to end", test::kLongestJob};
  test::DeadlineClock clock;
  test::SmbRunning running;
  // Held for the whole test. The analysis does not see a lock that a member holds, so each test
  // that needs it asserts it first.
  Locked lock{globalLock()};
};

TEST_F(KernelTest, AWakeUpReachesAllSleepersOfItsChannelAndNoOther) {
  assertGlobalLockHeld("fixture");
  // More channels than there are queues.
  const char channels[8] = {};
  constexpr size_t kSleepers = 2 * sizeof channels;
  size_t asleep = 0;
  std::vector<Error> results(kSleepers);
  std::vector<KernelThread*> threads;
  for (size_t i = 0; i < kSleepers; ++i) {
    threads.push_back(startThread([&, i]() KF_REQUIRES(globalLock()) {
      ++asleep;
      smbp_wakeup(&asleep);
      results[i] = smbp_msleep(&channels[i / 2], 500ms);
    }));
  }
  while (asleep < kSleepers) sleepOn(&asleep);
  smbp_wakeup(&channels[0]);
  for (size_t i = 0; i < kSleepers; ++i) {
    if (i >= 2) clock.advance(500ms);
    EXPECT_EQ(smbp_kernel_thread_wait(threads[i]), smb::Error::None);
    EXPECT_EQ(results[i], i < 2 ? Error::None : Error::WouldBlock);
  }
}

TEST_F(KernelTest, ASleepGivesUpItsMutexAndTakesItBackIfAsked) {
  assertGlobalLockHeld("fixture");
  lck_mtx& mutex = *lck_mtx_create();
  const auto isFree = [&] {
    return test::awaitResult(
        std::async(std::launch::async,
                   [&] { return std::unique_lock(*mutex.section, std::try_to_lock).owns_lock(); }),
        "a try for the mutex on another thread");
  };
  EXPECT_EQ(smbp_mutex_lock(&mutex), smb::Error::None);
  EXPECT_EQ(smbp_msleep(&mutex, 0s, &mutex), Error::WouldBlock);
  EXPECT_FALSE(isFree());
  EXPECT_EQ(smbp_msleep(&mutex, 0s, &mutex, AfterSleep::LeaveUnlocked), smb::Error::WouldBlock);
  EXPECT_TRUE(isFree());
  lck_mtx_free(&mutex);
}

TEST_F(KernelTest, AQueueInWhichAThreadSleepsIsNotDestroyed) {
  assertGlobalLockHeld("fixture");
  WaitQueue* queue = nullptr;
  ASSERT_EQ(smbp_wait_queue_create(queue), Error::None);
  KernelThread* waker = startThread([&]() KF_REQUIRES(globalLock()) {
    smbp_wait_queue_destroy(queue);
    smbp_wait_queue_broadcast(*queue, this);
  });
  EXPECT_EQ(smbp_wait_queue_wait(*queue, this), Error::None);
  EXPECT_EQ(smbp_kernel_thread_wait(waker), smb::Error::None);
  smbp_wait_queue_destroy(queue);
  EXPECT_EQ(queue, nullptr);
}

TEST(Kernel, TheStopWaitsForThreadsThatNobodyElseDoes) {
  const test::Watchdog watchdog("the stop to wait for a thread of 50 ms");
  bool finished = false;
  KernelThread* thread = nullptr;
  {
    const test::SmbRunning running;
    const Locked lock(globalLock());
    EXPECT_EQ(smbp_kernel_thread_start(
                  [&]() KF_REQUIRES(globalLock()) {
                    finished = smbp_msleep(&finished, 50ms) == Error::WouldBlock;
                  },
                  thread),
              Error::None);
    smbp_thread_deallocate(thread);
  }
  EXPECT_TRUE(finished);
  const Locked lock(globalLock());
  EXPECT_EQ(smbp_kernel_thread_start([] {}, thread), Error::Io);
  EXPECT_EQ(smbp_kernel_thread_start({}, thread), Error::Interrupted);
  EXPECT_EQ(smbp_kernel_thread_wait(nullptr), Error::Interrupted);
  EXPECT_EQ(smbp_msleep(&finished), Error::NoDevice);
}

TEST(Kernel, StartsAndStopsDoNotNestAndASocketMayOutliveThem) {
  ASSERT_EQ(smbp_init(), Error::None);
  EXPECT_EQ(smbp_init(), Error::None);
  Socket socket;
  {
    const Locked lock(globalLock());
    EXPECT_EQ(smbp_sock_socket({}, socket), Error::None);
  }
  smbp_cleanup();
  smbp_cleanup();
  const Locked lock(globalLock());
  EXPECT_EQ(smbp_sock_connect(*socket, {}), Error::NoDevice);
  socket.reset();
}

// Each operation is also done to plain bytes.
TEST(Buffers, APacketBehavesLikeTheBytesInIt) {
  std::mt19937 random(1);
  for (int round = 0; round < 300; ++round) {
    mb_chain chain;
    mb_begin(chain);
    Bytes model;
    for (int i = 0; i < 5; ++i) {
      const Bytes part = noise(random() % (i % 2 ? 3000 : 233), random());
      if (part.size() <= kInternalSize) {
        std::ranges::copy(part, mb_reserve(chain, part.size()).begin());
      } else {
        mb_put_mem(chain, part);
      }
      mb_add_pad_byte(chain);
      model = join({model, part, Bytes(part.size() % 2)});
    }
    ASSERT_EQ(chain.length, model.size());
    Packet packet = mb_take_chain(chain);

    const size_t offset = random() % (model.size() + 1);
    const size_t restSize = model.size() - offset;
    const Packet copy = mbuf_copy_range(*packet, offset / 2, restSize);
    EXPECT_FALSE(mbuf_copy_range(*packet, offset, restSize + 1));
    EXPECT_FALSE(mbuf_split_at(*packet, model.size() + 1));
    Packet rest = mbuf_split_at(*packet, offset);

    // Neither of these may write into bytes that the copy or the other half shares.
    mb_chain front{std::move(packet)};
    front.current = &lastOf(*front.head);
    mb_put_mem(front, Bytes(9, 0xAA));
    std::ranges::fill(mbuf_make_room_before(rest, 4), 0xBB);
    ASSERT_EQ(flatten(front.head.get()), join({slice(model, 0, offset), Bytes(9, 0xAA)}));
    ASSERT_EQ(flatten(copy.get()), slice(model, offset / 2, restSize));

    mbuf_trim(*rest, 4 + ptrdiff_t(restSize / 3));
    mbuf_trim(*rest, -ptrdiff_t(restSize / 4));
    model = slice(model, offset + restSize / 3, restSize - restSize / 3 - restSize / 4);
    ASSERT_EQ(mbuf_make_contiguous(rest, 200), model.size() >= 200);
    if (!rest) continue;
    EXPECT_GE(rest->data.size(), 200u);
    ASSERT_EQ(flatten(rest.get()), model);
  }
}

// A chain grows by plain buffers while what is still to come fits into two of them.
TEST(Buffers, AChainGrowsByAnExternalBufferOnlyForMoreThanTwoPlainOnes) {
  const Bytes first = noise(500, 3), second = noise(196, 4), third = noise(600, 5);
  mb_chain chain;
  mb_begin(chain);
  for (const Bytes* part : {&first, &second, &third}) mb_put_mem(chain, *part);

  std::vector<std::pair<size_t, size_t>> capacityAndLength;
  for (const mbuf* buffer = chain.head.get(); buffer; buffer = mbuf_next_in_chain(*buffer)) {
    capacityAndLength.emplace_back(mbuf_capacity(*buffer), mbuf_length(*buffer));
  }
  // 268 bytes after the first buffer are not above 464; 600 after the third are.
  const std::vector<std::pair<size_t, size_t>> expected = {
      {232, 232}, {232, 232}, {232, 232}, {2048, 600}};
  EXPECT_EQ(capacityAndLength, expected);
  EXPECT_EQ(flatten(chain.head.get()), join({first, second, third}));
}

TEST(Buffers, AParseCrossesBuffersAndSegmentsAndStopsAtTheEnd) {
  Bytes bytes = noise(1000, 2);
  uio source = uio_new(0, Direction::Write);
  uio_add_segment(source, bytes);
  mb_chain message;
  mb_begin(message);
  mb_add_uio(message, source, 2000);
  md_chain chain;
  md_queue_record(chain, mbuf_copy_range(*message.head, 0, MBUF_COPYALL));
  md_queue_record(chain, mb_take_chain(message));

  skipBytes(chain, 230);
  EXPECT_EQ(md_get_u32le(chain), test::le32At(bytes, 230));
  Bytes first(60), second(60);
  uio target = uio_new(5, Direction::Read);
  uio_add_segment(target, first);
  uio_add_segment(target, second);
  EXPECT_EQ(md_get_uio(chain, target, 100), Error::None);
  EXPECT_EQ(join({first, second}), join({slice(bytes, 234, 100), Bytes(20)}));
  EXPECT_EQ(uio_remaining(target), 20u);
  EXPECT_EQ(target.position, 105u);
  EXPECT_EQ(flatten(md_get_chain(chain, 663).get()), slice(bytes, 334, 663));
  EXPECT_EQ(md_get_u32le(chain), 0u);
  EXPECT_EQ(chain.error, Error::BadReply);

  EXPECT_EQ(md_advance_record(chain), Error::None);
  EXPECT_EQ(md_get_u16le(chain), test::le16At(bytes, 0));
  EXPECT_EQ(md_advance_record(chain), Error::NoEntry);
}

TEST(Buffers, AQueueOfPacketsOfAnyLengthIsFreedAndNeverBecomesOnePacket) {
  Packet queue;
  for (int i = 0; i < 100'000; ++i) {
    Packet first = mbuf_alloc_plain();
    mbuf_link_record(*first, std::move(queue));
    queue = std::move(first);
  }
  Packet packet = mbuf_alloc_plain();
  EXPECT_EQ(mbuf_append_chain(packet, std::move(queue)), Error::InvalidArgument);
  EXPECT_EQ(mbuf_next_in_chain(*packet), nullptr);
}

TEST(Buffers, AShortenedTransferEndsEarly) {
  Bytes first = {1, 2}, second = {3, 4}, third = {5}, moved(5);
  uio transfer = uio_new(0, Direction::Write);
  for (Bytes* segment : {&first, &second, &third}) uio_add_segment(transfer, *segment);
  uio_set_remaining(transfer, 3);
  uio_set_position(transfer, 10);
  uio_copy(moved, transfer);
  EXPECT_EQ(moved, Bytes({1, 2, 3, 0, 0}));
  EXPECT_EQ(uio_position(transfer), 13u);
}

class SocketTest : public KernelTest {
 protected:
  Error connect(Wait wait = Wait::No) KF_REQUIRES(globalLock()) {
    EXPECT_EQ(smbp_sock_socket(
                  [this]() KF_REQUIRES(globalLock()) { ++upcalls, smbp_wakeup(&upcalls); }, socket),
              smb::Error::None);
    const Error error = smbp_sock_connect(
        *socket, {.port = listener.address().port, .host = listener.address().host}, wait);
    return error == Error::InProgress ? smbp_sock_connectwait(*socket, 1h) : error;
  }

  test::Listener listener;
  int upcalls = 0;
  Socket socket;
};

TEST_F(SocketTest, ARefusedConnectLeavesTheSocketUnconnected) {
  assertGlobalLockHeld("fixture");
  listener.close();
  EXPECT_EQ(connect(Wait::ForAll), Error::ConnectionRefused);
  EXPECT_NE(connect(), Error::None);
  EXPECT_FALSE(smbp_sock_isconnected(socket.get()));
}

TEST_F(SocketTest, AReceiveThatDoesNotWaitAsksForOneUpcall) {
  assertGlobalLockHeld("fixture");
  ASSERT_EQ(connect(), Error::None);
  test::Connection server = listener.accept();
  upcalls = 0;
  Packet packet;
  EXPECT_EQ(smbp_sock_receivembuf(*socket, 1000, Wait::No, packet), Error::WouldBlock);
  server.send(Bytes{1, 2, 3});
  while (upcalls == 0) sleepOn(&upcalls);
  EXPECT_EQ(smbp_sock_receivembuf(*socket, 1000, Wait::No, packet), Error::None);
  EXPECT_EQ(flatten(packet.get()), Bytes({1, 2, 3}));
  EXPECT_EQ(upcalls, 1);
}

TEST_F(SocketTest, AReceiveWaitsForSomeOrAllAndAShutdownEndsOneDirection) {
  assertGlobalLockHeld("fixture");
  ASSERT_EQ(connect(Wait::ForAll), Error::None);
  EXPECT_EQ(smbp_sock_connect(*socket, {}), Error::AlreadyInProgress);
  test::Connection server = listener.accept();
  EXPECT_EQ(smbp_sock_shutdown(*socket, Directions::Send), Error::None);
  EXPECT_EQ(server.receivePacket(), std::nullopt);

  Bytes first(2), second(3);
  const std::span<uint8_t> segments[] = {first, second};
  size_t count = 0;
  server.send(Bytes{1});
  EXPECT_EQ(smbp_sock_receive(*socket, segments, Wait::ForSome, count), Error::None);
  EXPECT_EQ(count, 1u);
  server.send(Bytes{2, 3, 4, 5});
  server.close();
  EXPECT_EQ(smbp_sock_receive(*socket, segments, Wait::ForAll, count), Error::None);
  EXPECT_EQ(count, 4u);
  EXPECT_EQ(join({first, second}), Bytes({2, 3, 4, 5, 0}));
}

TEST_F(SocketTest, ASendThatStallsHalfWayEndsTheConnection) {
  assertGlobalLockHeld("fixture");
  ASSERT_EQ(connect(), Error::None);
  const test::Connection server = listener.accept();
  EXPECT_EQ(smbp_sock_setsockopt(*socket, SocketOption::SendTimeout, 2500), smb::Error::None);
  mb_chain flood;
  mb_begin(flood);
  mb_put_mem(flood, Bytes(32 << 20));

  {
    const Unlocked others(globalLock());
    EXPECT_EQ(clock.runUntil(std::async(std::launch::async,
                                        [&] {
                                          const Locked sending(globalLock());
                                          return smbp_sock_sendmbuf(*socket, mb_take_chain(flood));
                                        })),
              Error::TimedOut);
  }
  EXPECT_FALSE(smbp_sock_isconnected(socket.get()));
}

#ifndef NDEBUG
// Only a build with assertions checks the lock at run time, so only such a build has this test.
// The analysis does not follow a unique_ptr into its deleter, so only the run-time check stands
// between a reset without the lock and a close that races the watcher.
struct SocketDeathTest : SocketTest {
  SocketDeathTest() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(SocketDeathTest, AResetWithoutTheGlobalLockStopsABuildWithAssertions) {
  assertGlobalLockHeld("fixture");
  ASSERT_EQ(smbp_sock_socket({}, socket), Error::None);
  EXPECT_DEATH(
      {
        const Unlocked others(globalLock());
        socket.reset();
      },
      "socket\\.cpp:[0-9]+: entered without the lock that it needs, from a deleter");
}
#endif

}  // namespace
