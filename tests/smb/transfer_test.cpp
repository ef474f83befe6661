// Simple requests, reads, writes and transactions against servers that Samba cannot play.
#include "smb/client/file_transfer.h"
#include "smb/scripted_server.h"

namespace {

using namespace test;
using namespace test::command;
using smb::Error;

class TransferTest : public ScriptedServer {
 protected:
  std::future<Error> startRead(uint64_t offset, size_t size) {
    buffer.assign(size, 0);
    return start([=, this] { return client->read(kFileId, offset, buffer); });
  }

  std::future<Error> startWrite(uint64_t offset, const Bytes& bytes) {
    buffer = bytes;
    return start([=, this] { return client->write(kFileId, offset, buffer); });
  }

  static Reply coreData(size_t count, const Bytes& data) {
    return {join({le16(count), Bytes(8)}), join({{1}, le16(data.size()), data})};
  }

  static Reply andXData(const Bytes& data, size_t padding = 1) {
    return {join({fromHex("ff000000"), Bytes(6), le16(data.size()), le16(59 + padding),
                  le16(data.size() >> 16), Bytes(8)}),
            join({Bytes(padding), data})};
  }

  Bytes buffer;
};

TEST_F(TransferTest, CoreReadsGoOnUntilOneIsShort) {
  connect();
  const Bytes data = noise(1040, 1);
  auto result = startRead(7, 70000);
  EXPECT_EQ(serve(kRead, coreData(1000, slice(data, 0, 1000))).words(),
            fromHex("2143 e803 07000000 ffff"));
  EXPECT_EQ(serve(kRead, coreData(40, slice(data, 1000, 40))).words(),
            fromHex("2143 e803 ef030000 ffff"));
  EXPECT_EQ(awaitResult(result, "the request to end"), Error::None);
  EXPECT_EQ(buffer, data);
}

TEST_F(TransferTest, CoreWritesCarryTheirPieces) {
  connect();
  const Bytes data = noise(1005, 2);
  auto result = startWrite(7, data);
  const Message first = serve(kWrite, {le16(1000)});
  EXPECT_EQ(first.words(), fromHex("2143 e803 07000000 ed03"));
  EXPECT_EQ(first.bytes(), join({fromHex("01 e803"), slice(data, 0, 1000)}));
  EXPECT_EQ(serve(kWrite, {le16(5)}).bytes(), join({fromHex("01 0500"), slice(data, 1000, 5)}));
  EXPECT_EQ(awaitResult(result, "the request to end"), Error::None);
  EXPECT_EQ(buffer.size(), data.size());
}

TEST_F(TransferTest, NothingIsSentForNoBytesOrBeyondCoreOffsets) {
  connect();
  EXPECT_EQ(awaitResult(startWrite(0, {}), "the write to end"), Error::None);
  EXPECT_EQ(awaitResult(startWrite(0xFFFFFFFF, {1}), "the write to end"), Error::TooLarge);
  EXPECT_EQ(awaitResult(startRead(0x1'0000'0000, 1), "the read to end"), Error::TooLarge);
  EXPECT_EQ(awaitResult(startRead(UINT64_MAX, 2), "the read to end"), Error::TooLarge);
}

TEST_F(TransferTest, CountsThatCannotBeRightAreRefused) {
  connect();
  for (const Reply& reply : {coreData(11, Bytes(11)), coreData(10, Bytes(4)), Reply{le16(10)}}) {
    auto result = startRead(0, 10);
    serve(kRead, reply);
    EXPECT_EQ(awaitResult(result, "the request to end"), Error::BadReply);
  }
  for (const auto& [count, error] : {std::pair(6, Error::BadReply), {4, Error::Io}}) {
    auto result = startWrite(0, Bytes(1005));
    serve(kWrite, {le16(1000)});
    serve(kWrite, {le16(count)});
    EXPECT_EQ(awaitResult(result, "the request to end"), error);
    EXPECT_EQ(buffer.size(), 0u);
  }
  connect({.capabilities = kLargeFiles});
  auto result = startRead(0, 10);
  serve(kReadAndX, andXData(Bytes(11)));
  EXPECT_EQ(awaitResult(result, "the request to end"), Error::BadReply);
}

TEST_F(TransferTest, AFailedWriteLeavesItsTransferAsItWas) {
  connect();
  buffer = noise(1500, 4);
  smb::uio transfer = uio_new(7, smb::Direction::Write);
  uio_add_segment(transfer, std::span(buffer).first(600));
  uio_add_segment(transfer, std::span(buffer).subspan(600));
  const auto served = start([&] {
    serve(kWrite, {le16(1000)});
    serve(kWrite, {.status = 0xC000007F});
  });
  EXPECT_EQ(locked([&]() KF_REQUIRES(smb::globalLock()) {
              return smb_write_transfer(share(), kFileId, transfer, context);
            }),
            Error::NoSpace);
  EXPECT_EQ(transfer.position, 7u);
  Bytes left(buffer.size());
  smb::uio_copy(left, transfer);
  EXPECT_TRUE(left == buffer);
}

TEST_F(TransferTest, ACommandToWriteNoBytesIsAlwaysACoreWrite) {
  connect({.capabilities = kLargeFiles | kLargeWrite});
  auto result = start([&] {
    const smb::Locked lock(smb::globalLock());
    smb::uio transfer = uio_new(7, smb::Direction::Write);
    smb::Piece piece{share(), kFileId, transfer, context, 0};
    return smb_cmd_write(piece);
  });
  EXPECT_EQ(serve(kWrite, {le16(0)}).words(), fromHex("2143 0000 07000000 0000"));
  EXPECT_EQ(awaitResult(result, "the request to end"), Error::None);
}

TEST_F(TransferTest, PiecesAreAsLargeAsTheServerAllows) {
  constexpr uint32_t kLarge = kLargeRead | kLargeWrite;
  const struct {
    Profile profile;
    size_t read;
    size_t write;
  } cases[] = {
      {{.maxBuffer = 0, .capabilities = kLargeFiles}, 1024 - 62, 1024 - 64},
      {{.maxBuffer = 100000, .capabilities = kLargeFiles}, 64560 - 62, 64560 - 64},
      {{.maxBuffer = 65535, .capabilities = kLarge}, 0xF000, 0xF000},
      {{.maxBuffer = 65535, .capabilities = kLarge | kUnix}, 0x1F800, 0x1F800},
  };
  for (const auto& each : cases) {
    connect(each.profile);
    const Bytes data = noise(each.read, 3);
    auto result = startRead(0, 200000);
    const Bytes words = serve(kReadAndX, andXData(data, 5)).words();
    EXPECT_EQ(le16At(words, 10) + (le32At(words, 14) << 16), each.read);
    serve(kReadAndX, andXData({}));
    EXPECT_EQ(awaitResult(result, "the request to end"), Error::None);
    EXPECT_TRUE(buffer == data);

    result = startWrite(0, Bytes(each.write + 1));
    const auto wrote = [](size_t count) {
      return Reply{
          join({fromHex("ff000000"), le16(count), le16(0), le16(count >> 16 | 2), le16(0)})};
    };
    const Message write = serve(kWriteAndX, wrote(each.write));
    EXPECT_EQ(write.all.size(), 64 + each.write);
    EXPECT_EQ(le16At(write.all, 61), each.write < 0xFFFF ? each.write + 1 : 0);
    EXPECT_EQ(serve(kWriteAndX, wrote(1)).bytes(), fromHex("ee 00"));
    EXPECT_EQ(awaitResult(result, "the request to end"), Error::None);
  }
}

TEST_F(TransferTest, ASimpleReplyMustFitItsBuffer) {
  connect();
  EXPECT_EQ(client->request(kNegotiate, {}).error, Error::NotPermitted);
  EXPECT_EQ(client->request(kTransaction2, {}).error, Error::NotPermitted);
  for (const auto& [room, error] :
       {std::pair(5, Error::BadReply), {15, Error::BadReply}, {16, Error::None}}) {
    auto result = startRequest(room);
    serve(kQueryDisk, {noise(6, 1), noise(10, 2)});
    EXPECT_EQ(awaitResult(result, "the request to end").error, error);
  }
}

TEST_F(TransferTest, BytesWithoutAnAddressAreRefused) {
  connect();
  smb::SimpleRequestRecord request{.command = kQueryDisk, .byteCount = 1};
  smb::TransactionRecord transaction{.dataCount = 1};
  smb::TransferRecord write{.count = 1};
  EXPECT_EQ(client->control(smb::Control::SimpleRequest, &request), Error::BadAddress);
  EXPECT_EQ(client->control(smb::Control::Transaction, &transaction), Error::BadAddress);
  EXPECT_EQ(client->control(smb::Control::Write, &write), Error::BadAddress);
}

class TransactionTest : public ScriptedServer {
 protected:
  struct Piece {
    Bytes parameters;
    Bytes data;
    size_t totalData = data.size();
    size_t displacement = 0;
    uint32_t status = 0;
    size_t dataShift = 0;

    Reply reply() const {
      constexpr size_t kStart = 55;
      return {join({le16(parameters.size()), le16(totalData), le16(0), le16(parameters.size()),
                    le16(kStart), le16(0), le16(data.size()),
                    le16(kStart + parameters.size() + dataShift), le16(displacement), le16(0)}),
              join({parameters, data}), status};
    }
  };

  std::future<SmbTransactionReply> startTransaction(const SmbTransaction& transaction = {}) {
    return start([=, this] { return client->transact(transaction); });
  }
};

TEST_F(TransactionTest, SecondariesCarryTheRestInOrder) {
  connect();
  const Bytes parameters = noise(1500, 1);
  const Bytes data = noise(900, 2);
  auto result = startTransaction({.setup = {5}, .parameters = parameters, .data = data});
  const Message primary = serve(kTransaction2);
  EXPECT_EQ(primary.words(),
            fromHex("dc05 8403 4000 60ea 00000000000000000000 d403 4400 0000 1804 0100 0500"));
  EXPECT_EQ(primary.bytes(), join({Bytes(3), slice(parameters, 0, 980)}));

  const Message second = expect(kTransaction2Secondary);
  EXPECT_EQ(second.words(), fromHex("dc05 8403 0802 3800 d403 d801 4002 0000 ffff"));
  EXPECT_EQ(second.bytes(), join({Bytes(3), slice(parameters, 980, 520), slice(data, 0, 472)}));
  const Message third = expect(kTransaction2Secondary);
  EXPECT_EQ(third.words(), fromHex("dc05 8403 0000 3800 dc05 ac01 3800 d801 ffff"));
  EXPECT_EQ(third.mid(), primary.mid());

  answer(primary, Piece{{1, 2}, {3}}.reply());
  EXPECT_EQ(awaitResult(result, "the request to end").parameters, Bytes({1, 2}));
}

TEST_F(TransactionTest, WhatCannotBeSentIsRefused) {
  connect({.maxBuffer = 313, .capabilities = kUnicode});
  EXPECT_EQ(client->transact({.setup = {1, 2, 3, 4}}).error, Error::InvalidArgument);
  EXPECT_EQ(client->transact({.name = std::string(200, 'n'), .data = {1}}).error,
            Error::InvalidArgument);
  EXPECT_EQ(client->transact({.name = std::string(257, 'n')}).error, Error::NameTooLong);
}

TEST_F(TransactionTest, BadPiecesAreRefused) {
  connect();
  const Piece half{.data = Bytes(4), .totalData = 8};
  const std::pair<std::vector<Reply>, Error> cases[] = {
      {{Reply{Bytes(18)}}, Error::NoEntry},
      {{half.reply(), Piece{.data = Bytes(4), .totalData = 8, .displacement = 5}.reply()},
       Error::InvalidArgument},
      {{Piece{.data = Bytes(4), .dataShift = 1}.reply()}, Error::InvalidArgument},
      {{Piece{.data = Bytes(4), .dataShift = 5}.reply()}, Error::BadReply},
      {{Piece{.parameters = Bytes(65)}.reply()}, Error::MessageTooLong},
      {{half.reply(), Reply{.status = 0xC0000022}}, Error::AccessDenied},
  };
  for (const auto& [replies, error] : cases) {
    auto result = startTransaction();
    const Message request = expect(kTransaction2);
    for (const Reply& reply : replies) answer(request, reply);
    EXPECT_EQ(awaitResult(result, "the request to end").error, error);
  }
}

TEST_F(TransactionTest, AReplyThatSaysThereIsMoreIsStillHandedOver) {
  connect();
  for (const auto& [status, error] :
       {std::pair(0x80000005, Error::None), {0xC0000023, Error::TooMuchData}}) {
    auto result = startTransaction();
    serve(kTransaction2, Piece{.data = {1, 2, 3}, .status = status}.reply());
    const SmbTransactionReply reply = awaitResult(result, "the request to end");
    EXPECT_EQ(reply.error, error);
    EXPECT_EQ(reply.status, status);
    EXPECT_EQ(reply.data, Bytes({1, 2, 3}));
  }
}

TEST_F(TransactionTest, ALaterPieceDoesNotHideThatThereIsMore) {
  connect();
  auto result = startTransaction();
  const Message request =
      serve(kTransaction2, Piece{.data = {1}, .totalData = 2, .status = 0x80000005}.reply());
  answer(request, Piece{.data = {2}, .totalData = 2, .displacement = 1}.reply());
  const SmbTransactionReply reply = awaitResult(result, "the request to end");
  EXPECT_EQ(reply.data, Bytes({1, 2}));
  EXPECT_EQ(reply.status, 0x80000005);
}

TEST_F(TransactionTest, AnErrorWithTheNumberOfMoreDataHandsNothingOver) {
  connect();
  auto result = startTransaction();
  const Message request = serve(kTransaction2, Piece{.data = {1}, .totalData = 2}.reply());
  answer(request, {.status = 0x000D0001, .flags2 = kDosErrors});
  const SmbTransactionReply reply = awaitResult(result, "the request to end");
  EXPECT_EQ(reply.error, Error::TooMuchData);
  EXPECT_EQ(reply.data, Bytes());
}

TEST_F(TransactionTest, APieceThatNeverComesCanTimeOutAndBeCancelled) {
  connect();
  // The second request's reply shows that the first piece has been taken.
  const auto startAndStall = [&] {
    auto result = startTransaction();
    serve(kTransaction2, Piece{.data = Bytes(4), .totalData = 8}.reply());
    auto later = startRequest();
    serve(kQueryDisk);
    awaitResult(later, "the request behind the transaction to end");
    return result;
  };
  auto result = startAndStall();
  clock.awaitWaitOf(kIdleSleep);
  clock.advance(std::chrono::seconds(121));
  EXPECT_EQ(awaitResult(result, "the request to end").error, Error::TimedOut);

  result = startAndStall();
  EXPECT_EQ(client->control(smb::Control::Cancel), Error::None);
  EXPECT_EQ(awaitResult(result, "the request to end").error, Error::Cancelled);
}

}  // namespace
