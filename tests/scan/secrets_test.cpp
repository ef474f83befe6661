// What a login leaves in freed memory. A program of its own, because it replaces the allocation
// functions.

#include "scan/connection.h"
#include "support/watched_heap.h"

namespace KelvaneFramework::QTRXSDK {
namespace {

using test::Bytes;
using test::WatchedHeap;
using enum QTRXStatus;

// Long enough not to turn up by chance.
constexpr char kUserId[] = "alice-in-accounting";
constexpr char kPassword[] = "correct horse battery staple";

TEST(SecretText, GoesBackToTheHeapWipedWhateverIsDoneWithIt) {
  const Bytes secret = test::bytesOf(kPassword);
  {
    // An ordinary string comes first as a control: its text must turn up once freed, or finding
    // nothing further down would prove nothing.
    const WatchedHeap heap(WatchedHeap::kUnlimited, WatchedHeap::Threads::Mine);
    { const TKFString plain(kPassword); }
    ASSERT_TRUE(heap.holdsFreed(secret)) << "the search would find nothing";
  }

  // A second watch, begun after the first has ended, keeps the plain string's remains out of this
  // search.
  const WatchedHeap heap(WatchedHeap::kUnlimited, WatchedHeap::Threads::Mine);
  {
    TKFSecretString text(kPassword);
    TKFSecretString copy = text;
    copy.append(", and more");  // a larger buffer
    copy.resizeKeep(100, '.');  // another
    copy.resizeKeep(copy.length(), 0);
    text.assign("x");  // a smaller one
    TKFSecretString moved = std::move(copy);
    moved.clear();
    const TKFSecretString kept(kPassword);
  }
  EXPECT_FALSE(heap.holdsFreed(secret));
}

// Searches twice: for the credentials in blocks in use while the session is open, then for the
// credentials and the key in freed blocks once it has gone.
TEST(LoggedInScan, KeepsNoPasswordAndLeavesNoneNorTheKeyInFreedMemory) {
  const StartedCrypto crypto;
  const simulator::Scanner scanner(
      {.paper = {.sheets = 2},
       .security = {.encryptBlocks = true,
                    .account = simulator::Account{.user = kUserId, .password = kPassword},
                    .keySize = simulator::KeySize::Aes256}});
  // Allocated before the watch begins, so that the searches are not meant to meet the test's own
  // copies.
  const std::vector<Bytes> credentials = {test::bytesOf(kUserId), test::bytesOf(kPassword)};
  Bytes key;

  // The scanner keeps its own copies, on threads of its own.
  const WatchedHeap heap(WatchedHeap::kUnlimited, WatchedHeap::Threads::Mine);
  {
    Connection connection(scanner);
    connection.parameters.userId = kUserId;
    connection.parameters.password = kPassword;
    ASSERT_EQ(connection.session.open(connection.parameters, &connection.actual), SUCCESS);
    // The caller's copies go first; whatever the search still finds in use was kept by the
    // session.
    connection.parameters.userId.clear();
    connection.parameters.password.clear();
    for (const Bytes& secret : credentials) {
      EXPECT_FALSE(heap.holdsInUse(secret))
          << "kept: " << std::string(secret.begin(), secret.end());
    }
    // Reads both sheets to the end, so that the encrypted blocks have been through the session
    // before its memory is searched.
    for (bool hasNext = true; hasNext;) {
      ASSERT_EQ(connection.scanPage(), SUCCESS);
      ASSERT_EQ(connection.session.queryNextPage(hasNext), SUCCESS);
    }
    ASSERT_EQ(connection.pages.size(), 2u);
    EXPECT_EQ(connection.session.close(), SUCCESS);
  }
  // Taken after the connection's scope has closed, when its buffers have been given back.
  key = scanner.sessionKey();
  // 32 bytes are the 256 bits of Aes256; a key of another size would make the last search
  // meaningless.
  ASSERT_EQ(key.size(), 32u);
  for (const Bytes& secret : credentials) {
    EXPECT_FALSE(heap.holdsFreed(secret)) << "freed: " << std::string(secret.begin(), secret.end());
  }
  EXPECT_FALSE(heap.holdsFreed(key)) << "freed: the key";
}

}  // namespace
}  // namespace KelvaneFramework::QTRXSDK
