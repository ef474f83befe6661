// Connections for truncated answers, and for private zones over TLS:
//
//   connecting -> request sent -> reading the length -> reading the reply -> released
//                                         ^--- a long-lived query ---'
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "mdns/core/platform_support.h"
#include "mdns/wire/message.h"

namespace mdns {

struct StreamPeer {
  IpAddress address;
  uint16_t port = 0;
  std::optional<NameView> tlsHost;  // the name to verify, for a TLS connection
};

// Owned through the `tcp` of its question or record. Without either, it ends by itself.
struct tcpInfo {
  mDNS* m = nullptr;
  TCPSocket* sock = nullptr;
  DNSMessage request;  // empty when it is to be built once the connection is up
  Question* question = nullptr;
  AuthRecord* record = nullptr;
  IpAddress address;
  uint16_t port = 0;
  uint16_t sourcePort = 0;
  Transport transport = Transport::Tcp;

  std::array<uint8_t, 2> lengthField{};
  std::vector<uint8_t> reply;
  size_t nread = 0;  // with the length field
  uint32_t replies = 0;
};

// Null when the connection has failed already. The lock must be held.
tcpInfo* MakeTCPConn(mDNS& m, const DNSMessage* request, const StreamPeer& peer, Question* question,
                     AuthRecord* record);

// The platform calls this, without the lock. The connection may be gone afterwards.
void tcpCallback(TCPSocket& socket, tcpInfo& connection, bool connected, Status status);

void ReleaseTCPConnection(tcpInfo* connection);

// Releases the connection, if there is one, and clears the pointer.
void dropConnection(tcpInfo*& connection);

}  // namespace mdns
