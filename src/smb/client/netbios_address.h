#pragma once

#include <optional>

#include "smb/port/bytes.h"
#include "smb/port/socket.h"

namespace smb {

// Where a NetBIOS node is, and what it is called. A caller writes it as
//
//    0  its own length, at least 54
//    4  an IPv4 socket address: 16, 2, the port and the host in network order, 8 zeros
//   20  the name, already encoded: labels, each after its length, and a zero
struct NetbiosAddress {
  Bytes bytes;  // as it was given
  SocketAddress socket;
  Bytes name;  // with its final zero

  bool operator==(const NetbiosAddress& other) const { return bytes == other.bytes; }
};

// None when the address is too short, is longer than `given`, or its name runs past its end.
std::optional<NetbiosAddress> smb_copy_sockaddr(ByteView given);

}  // namespace smb
