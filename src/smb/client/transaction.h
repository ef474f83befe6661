// TRANSACTION and TRANSACTION2, whose parameters and data may take several messages each way.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "smb/client/request.h"

namespace smb {

struct smb_trans {
  // What to send. The caller keeps the bytes alive.
  std::optional<std::string_view> name;  // none selects TRANSACTION2
  std::span<const uint16_t> setup;
  ByteView parameters;
  ByteView data;
  uint16_t maxParameterCount = 0;
  uint16_t maxDataCount = 0;

  // What came back. A block that is empty is null.
  Packet replyParameters;
  Packet replyData;
  ReplyHeader replyHeader;  // of the last reply
};

// `target` is a circuit or a share. What was received is kept on success, and with TooMuchData.
// InvalidArgument when the request cannot be cut into pieces, or those of the reply are out of
// order.
Error smb_t2_run(smb_trans& transaction, ConnectionObject& target, const Context& context);

}  // namespace smb
