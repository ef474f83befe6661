// The SPNEGO tokens (RFC 4178, in DER) that carry NTLMSSP, and the server's offer of mechanisms.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "smb/port/bytes.h"

namespace smb {

struct MechanismOffer {
  bool kerberos = false;
  bool ntlmssp = false;
  std::optional<std::string> hint;  // of the server's principal; only read with Kerberos
};

// Of a damaged offer, what lies before the damage.
MechanismOffer smb_asn1_blob2principal(ByteView blob);

// Makes "service/host@realm" of a hint that may lack the service or the realm.
std::string smb_gss_service_principal(std::string_view hint);

// The client's first token, and each later one.
Bytes initialToken(ByteView ntlmsspMessage);
Bytes responseToken(ByteView ntlmsspMessage);

enum class [[nodiscard]] NegotiationState : uint8_t{Completed, Incomplete, Rejected};

std::optional<NegotiationState> smb_spnego_read_state(ByteView token);

// The NTLMSSP message of a server's token that asks for another round, up to the token's end. None
// for any other token.
std::optional<ByteView> challengeIn(ByteView token);

}  // namespace smb
