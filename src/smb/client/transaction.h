// TRANSACTION and TRANSACTION2, whose parameters and data may take several messages each way.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "smb/client/request.h"

namespace smb {

struct smb_trans {
  ConnectionObject* source = nullptr;
  const Context* context = nullptr;

  // What to send. The caller keeps the bytes alive.
  std::optional<std::string_view> name;  // none selects TRANSACTION2
  std::span<const uint16_t> setup;
  ByteView parameters;
  ByteView data;
  uint8_t maxSetupCount = 0;
  uint16_t maxParameterCount = 0;
  uint16_t maxDataCount = 0;
  uint16_t fileId = kNoId;  // for the secondaries of TRANSACTION2

  // What came back. A block that is empty is null.
  Packet replyParameters;
  Packet replyData;
  ReplyHeader replyHeader;  // of the first piece, or of the last that failed or said there is more
};

// Begins a transaction to a circuit or a share, and fails as smb_rq_getenv does.
Error smb_t2_setup(smb_trans& transaction, ConnectionObject& source,
                   std::span<const uint16_t> setup, const Context& context)
    KF_REQUIRES(globalLock());

// What was received is kept on success, and when there is more. InvalidArgument when the request
// cannot be cut into pieces, or those of the reply are out of order.
Error smb_t2_run(smb_trans& transaction) KF_REQUIRES(globalLock());

// Frees what was received, which the record's end does too.
void smb_t2_release(smb_trans& transaction);

}  // namespace smb
