// One SMB command: the message that goes out, and the reply that comes back.
//
//   smb_rq rq;
//   if (failed(smb_rq_setup(rq, share, command, context))) ...
//   smb_rq_wbegin(rq);  ...words into rq.message...  smb_rq_wend(rq);
//   smb_rq_bbegin(rq);  ...bytes into rq.message...  smb_rq_bend(rq);
//   smb_rq_run(rq);     ...rq.reply stands at its word count...
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "smb/client/circuit.h"
#include "smb/client/status.h"
#include "smb/port/build_chain.h"
#include "smb/port/parse_chain.h"

namespace smb {

struct ReplyHeader {
  uint32_t status = 0;
  DosError dosError;  // only when the status is in that form
  uint16_t flags2 = 0;
  uint16_t treeId = 0;
  uint16_t userId = 0;
  bool moreData = false;
};

struct smb_rq;
void smb_rq_release(smb_rq& rq) KF_REQUIRES(globalLock());

struct smb_rq {
  enum class State { NotSent, Sent, Completed, HeldForReconnect };

  smb_rq() = default;
  smb_rq(const smb_rq&) = delete;
  smb_rq& operator=(const smb_rq&) = delete;
  ~smb_rq() KF_REQUIRES(globalLock()) { smb_rq_release(*this); }

  Circuit* circuit KF_GUARDED_BY(globalLock()) = nullptr;
  Share* share KF_GUARDED_BY(globalLock()) = nullptr;
  const Context* context KF_GUARDED_BY(globalLock()) = nullptr;
  // That its replies carry: a transaction's secondaries do not change it.
  Command command KF_GUARDED_BY(globalLock()){};
  uint16_t mid KF_GUARDED_BY(globalLock()) = 0;
  bool takesSeveralReplies KF_GUARDED_BY(globalLock()) = false;

  // Makes the request asynchronous: it is called in place of a wake-up when the request completes,
  // and must neither sleep nor take the request off the queue.
  std::function<void()> callback KF_GUARDED_BY(globalLock());

  mb_chain message KF_GUARDED_BY(globalLock());
  // These three lie in the message.
  std::span<uint8_t> header KF_GUARDED_BY(globalLock());
  std::span<uint8_t> wordCount KF_GUARDED_BY(globalLock());
  std::span<uint8_t> byteCount KF_GUARDED_BY(globalLock());
  // Of the block that is being built.
  size_t blockStart KF_GUARDED_BY(globalLock()) = 0;

  md_chain reply KF_GUARDED_BY(globalLock());
  ReplyHeader replyHeader KF_GUARDED_BY(globalLock());

  // What the reply's signature is checked with.
  SigningKey signingKey KF_GUARDED_BY(globalLock());
  uint32_t replySequence KF_GUARDED_BY(globalLock()) = 0;

  // The I/O thread's bookkeeping. The request's address is woken when any of it changes.
  State state KF_GUARDED_BY(globalLock()) = State::NotSent;
  // Why no further reply will come.
  Error error KF_GUARDED_BY(globalLock()) = Error::None;
  unsigned repliesReceived KF_GUARDED_BY(globalLock()) = 0;
  unsigned repliesSeen KF_GUARDED_BY(globalLock()) = 0;
  unsigned resendCount KF_GUARDED_BY(globalLock()) = 0;
  Instant timeSent KF_GUARDED_BY(globalLock());
  // The circuit's number at the last send: a reconnect renews it.
  uint32_t connection KF_GUARDED_BY(globalLock()) = 0;
  bool beingSent KF_GUARDED_BY(globalLock()) = false;
  bool caughtByReconnect KF_GUARDED_BY(globalLock()) = false;
  // It failed because its connection or session was replaced.
  bool restart KF_GUARDED_BY(globalLock()) = false;

  // Sent by the I/O thread itself, which then cannot sleep until another thread has the reply.
  bool isInternal() const KF_REQUIRES(globalLock()) { return context == &circuit->io.context; }
};

// The circuit of `target`, and the share if it is one. InvalidArgument unless it is a circuit or a
// share in the tree of connections, as all are that the connection layer has handed out.
Error smb_rq_getenv(ConnectionObject& target, Circuit*& circuit, Share*& share)
    KF_REQUIRES(globalLock());

// Both take a multiplex id and write the header, and fail as smb_rq_getenv does. The caller keeps
// the target and the context alive for as long as the request.
Error smb_rq_setup(smb_rq& rq, ConnectionObject& target, Command command, const Context& context)
    KF_REQUIRES(globalLock());
Error smb_rq_create(ConnectionObject& target, Command command, const Context& context,
                    std::unique_ptr<smb_rq>& rq) KF_REQUIRES(globalLock());

// Starts the message anew, and drops the replies that have come.
void smb_rq_begin(smb_rq& rq, Command command) KF_REQUIRES(globalLock());

inline mb_chain& smb_rq_buildchain(smb_rq& rq) { return rq.message; }
inline md_chain& smb_rq_replychain(smb_rq& rq) { return rq.reply; }

void smb_rq_wbegin(smb_rq& rq) KF_REQUIRES(globalLock());
void smb_rq_wend(smb_rq& rq) KF_REQUIRES(globalLock());
void smb_rq_bbegin(smb_rq& rq) KF_REQUIRES(globalLock());
void smb_rq_bend(smb_rq& rq) KF_REQUIRES(globalLock());

// An empty block of either kind.
void putNoWords(smb_rq& rq) KF_REQUIRES(globalLock());
void putNoBytes(smb_rq& rq) KF_REQUIRES(globalLock());

// As a time-out: the reply is not awaited. Only the I/O thread, whose requests leave at once, can
// count on such a request being sent.
constexpr std::chrono::seconds kNoReply(0);

// Sends the request and reads the reply. Whatever other time-out it is given, or has from its
// circuit, how long that may take is the I/O thread's decision.
Error smb_rq_run(smb_rq& rq) KF_REQUIRES(globalLock());
Error smb_rq_run_timed(smb_rq& rq, std::chrono::seconds timeout) KF_REQUIRES(globalLock());

// Waits for the next reply, reads its header and checks its signature. The result is the server's
// verdict, TooMuchData for one that says that there is more.
Error smb_rq_readreply(smb_rq& rq) KF_REQUIRES(globalLock());

// Runs the request, and answers BadReply unless its reply has that many words, at which it stands.
Error runExpecting(smb_rq& rq, uint8_t wordCount) KF_REQUIRES(globalLock());

}  // namespace smb
