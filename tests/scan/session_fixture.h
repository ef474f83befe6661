#pragma once

#include "scan/protocol_fixture.h"
#include "scan/session.h"

namespace KelvaneFramework::QTRXSDK::Inner {

struct Host : IQTRXHostStart {
  Answer onWaitHostStart(uint32_t secondsLeft) override {
    asked.push_back(secondsLeft);
    return asked.size() <= answers.size() ? answers[asked.size() - 1] : Answer::KeepWaiting;
  }

  std::vector<Answer> answers;
  std::vector<uint32_t> asked;
};

// A session before a scripted device, which answers GOOD in a short frame once its script has run.
struct Job : Bench {
  explicit Job(QTRXSessionOptions options = {})
      : watchdog("the session's calls to return", test::kLongestJob),
        session(device, &user, &host, &options) {
    device.standingReply = shortReply();
  }

  void script(std::initializer_list<Bytes> replies) {
    for (const Bytes& reply : replies) device.reply(reply);
  }

  QTRXStatus open(std::initializer_list<Bytes> replies) {
    script(replies);
    return session.open(parameters, &actual);
  }

  QTRXStatus fetch(std::initializer_list<Bytes> replies,
                   QTRXOutputType type = QTRXOutputType::DECRYPTED_RAW_DATA) {
    script(replies);
    return session.getImageBlock(type, &block);
  }

  // In hex, since the last call.
  std::string sent() {
    const Bytes all = device.opcodes();
    return toHex(std::span(all).subspan(std::exchange(seen, all.size())));
  }

  // A session's thread waits on a clock that stands still, so a stop that it misses lasts for good;
  // this outlives the session, whose end waits for its threads.
  const test::Watchdog watchdog;
  Host host;
  QTRXScanParameters parameters;
  QTRXActualParameters actual;
  QTRXImageBlock block;
  size_t seen = 0;
  QTRXSession session;
};

}  // namespace KelvaneFramework::QTRXSDK::Inner
