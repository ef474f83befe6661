/*
 * Reads and writes the SPNEGO tokens that carry the security exchange, as nested DER elements of
 * tag, length and content. Writing goes through wrap, which builds from the innermost element
 * outwards. Reading goes through enter and take, which move a reader forward and give nothing at
 * the first tag or length that does not fit. The reading steps must therefore follow the order in
 * which the fields stand in the token.
 */
#include "smb/client/spnego.h"

#include <algorithm>
#include <initializer_list>

#include "primitives/byte_reader.h"
#include "smb/port/debug_print.h"

namespace smb {
namespace {

using primitives::ByteReader;

constexpr uint8_t kOctetString = 0x04;
constexpr uint8_t kOid = 0x06;
constexpr uint8_t kEnumerated = 0x0A;
constexpr uint8_t kSequence = 0x30;
constexpr uint8_t kApplication = 0x60;
constexpr uint8_t kStringTags[] = {0x04, 0x0C, 0x12, 0x13, 0x14, 0x15, 0x16,
                                   0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E};

// The context tags, by what they mean where they stand.
constexpr uint8_t kNegTokenInit = 0xA0;
constexpr uint8_t kNegTokenResp = 0xA1;
constexpr uint8_t kMechTypes = 0xA0;
constexpr uint8_t kNegState = 0xA0;
constexpr uint8_t kSupportedMech = 0xA1;
constexpr uint8_t kMechToken = 0xA2;
constexpr uint8_t kNegHints = 0xA3;
constexpr uint8_t kHintName = 0xA0;

constexpr uint8_t kLongForm = 0x80;

constexpr uint8_t kSpnegoOid[] = {0x2B, 0x06, 0x01, 0x05, 0x05, 0x02};
constexpr uint8_t kNtlmsspOid[] = {0x2B, 0x06, 0x01, 0x04, 0x01, 0x82, 0x37, 0x02, 0x02, 0x0A};
constexpr uint8_t kKerberosOid[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x12, 0x01, 0x02, 0x02};
constexpr uint8_t kLegacyKerberosOid[] = {0x2A, 0x86, 0x48, 0x82, 0xF7, 0x12, 0x01, 0x02, 0x02};
constexpr uint8_t kLongKerberosOid[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x12, 0x01, 0x02, 0x02, 0x00};

// Lengths below 128 take one byte. Longer ones get a count byte and their digits without leading
// zeros: 300 is 0x012C and becomes 82 01 2C.
void smb_der_put_length(Bytes& out, size_t length) {
  if (length < kLongForm) return out.push_back(uint8_t(length));
  uint8_t digits[sizeof(uint32_t)];
  primitives::storeBig<uint32_t>(digits, uint32_t(length));
  // From 128 up some digit is not zero, so the loop ends before the view is empty.
  ByteView significant = digits;
  while (significant.front() == 0) significant = significant.subspan(1);
  out.push_back(uint8_t(kLongForm + significant.size()));
  append(out, significant);
}

// None unless the content lies within the bytes.
std::optional<size_t> smb_der_get_length(ByteReader& in) {
  size_t length = in.u8();
  if (length >= kLongForm) {
    const size_t digits = length - kLongForm;
    // Four digits are the most that is accepted, so the shifts below cannot overflow.
    if (digits > sizeof(uint32_t)) return {};
    length = 0;
    for (const uint8_t digit : in.take(digits)) length = length << 8 | digit;
  }
  if (in.failed() || length > in.remaining()) return {};
  return length;
}

// Puts the content into elements of these tags, the first outermost.
Bytes wrap(std::initializer_list<uint8_t> tags, ByteView content) {
  Bytes element(content.begin(), content.end());
  // Goes from the inside out, because an outer length counts the inner tag and length. Three bytes
  // in {kSequence, kOctetString} first get 04 03 in front, then 30 05, and are seven in all.
  for (auto tag = std::rbegin(tags); tag != std::rend(tags); ++tag) {
    Bytes outer = {*tag};
    smb_der_put_length(outer, element.size());
    append(outer, element);
    element = std::move(outer);
  }
  return element;
}

// The reader is passed by value, so the caller's own stays in front of the tag.
uint8_t nextTag(ByteReader in) { return in.u8(); }

// Steps into elements of these tags, and returns the length of the last.
std::optional<size_t> enter(ByteReader& in, std::initializer_list<uint8_t> tags) {
  std::optional<size_t> length;
  for (const uint8_t tag : tags) {
    if (in.u8() != tag || !(length = smb_der_get_length(in))) return {};
  }
  return length;
}

// The same, and passes over the content of the last.
std::optional<ByteView> take(ByteReader& in, std::initializer_list<uint8_t> tags) {
  const auto length = enter(in, tags);
  if (!length) return {};
  return in.take(*length);
}

bool is(const std::optional<ByteView>& content, ByteView oid) {
  return content && std::ranges::equal(*content, oid);
}

void readMechanisms(ByteReader list, MechanismOffer& offer) {
  while (list.remaining() > 0) {
    if (nextTag(list) != kOid) {
      return debugPrint("!ERROR! %s: Bad Identifier octet (6=OID)\n", "smb_asn1_blob2principal");
    }
    const auto oid = take(list, {kOid});
    if (!oid || oid->empty()) {
      return debugPrint("!ERROR! %s: Bad mechlen length!\n", "smb_asn1_blob2principal");
    }
    // The findings add up, so the order of the list does not matter, and those before a malformed
    // entry are kept.
    offer.kerberos |=
        is(oid, kKerberosOid) || is(oid, kLegacyKerberosOid) || is(oid, kLongKerberosOid);
    offer.ntlmssp |= is(oid, kNtlmsspOid);
  }
}

std::optional<std::string> readHint(ByteReader& in) {
  // A mechanism token may stand before the hints, and is passed over.
  if (nextTag(in) == kMechToken && !take(in, {kMechToken})) return {};
  if (!enter(in, {kNegHints})) return {};
  // The name is accepted wrapped in a sequence, or as a bare string directly inside the hints.
  if (nextTag(in) == kSequence && !enter(in, {kSequence, kHintName})) return {};
  const uint8_t tag = nextTag(in);
  const auto text = take(in, {tag});
  if (!text || std::ranges::count(kStringTags, tag) == 0) return {};
  return std::string(textIn(*text));
}

std::optional<NegotiationState> readState(ByteReader& in) {
  if (!enter(in, {kNegTokenResp, kSequence, kNegState, kEnumerated})) return {};
  const auto state = NegotiationState(in.u8());
  if (in.failed()) return {};
  return state;
}

}  // namespace

MechanismOffer smb_asn1_blob2principal(ByteView blob) {
  MechanismOffer offer;
  ByteReader in(blob);
  if (!is(take(in, {kApplication, kOid}), kSpnegoOid)) return offer;
  // Taking the list leaves the reader right behind it, where readHint goes on. A token without a
  // list offers nothing.
  if (const auto list = take(in, {kNegTokenInit, kSequence, kMechTypes, kSequence})) {
    readMechanisms(ByteReader(*list), offer);
  }
  if (offer.kerberos) offer.hint = readHint(in);
  return offer;
}

std::string smb_gss_service_principal(std::string_view hint) {
  // A hint of fs$@CORP becomes cifs/fs$@CORP and then cifs/fs@CORP. Without an @ the dollar sign
  // stays.
  std::string principal(hint);
  if (hint.find('/') == hint.npos) principal.insert(0, "cifs/");
  // A machine's account is its host name and a dollar sign.
  const size_t host = principal.find('/') + 1;
  const size_t at = principal.find('@', host);
  if (at != principal.npos && at > host && principal[at - 1] == '$') principal.erase(at - 1, 1);
  return principal;
}

Bytes initialToken(ByteView ntlmsspMessage) {
  // The ten bytes of the OID grow by two with each of the three tags, to 16.
  Bytes fields = wrap({kMechTypes, kSequence, kOid}, kNtlmsspOid);
  append(fields, wrap({kMechToken, kOctetString}, ntlmsspMessage));
  Bytes content = wrap({kOid}, kSpnegoOid);
  append(content, wrap({kNegTokenInit, kSequence}, fields));
  return wrap({kApplication}, content);
}

Bytes responseToken(ByteView ntlmsspMessage) {
  return wrap({kNegTokenResp, kSequence, kMechToken, kOctetString}, ntlmsspMessage);
}

std::optional<NegotiationState> smb_spnego_read_state(ByteView token) {
  ByteReader in(token);
  return readState(in);
}

std::optional<ByteView> challengeIn(ByteView token) {
  ByteReader in(token);
  // A state that cannot be read is an empty optional, which also differs from Incomplete, so it is
  // refused here too.
  if (const auto state = readState(in); state != NegotiationState::Incomplete) {
    debugPrint("!ERROR! %s: Expected continue need, got gp->gss_major = %d\n",
               "parse_ntlmssp_negotiate_challenge", state);
    return {};
  }
  if (!is(take(in, {kSupportedMech, kOid}), kNtlmsspOid)) return {};
  if (!enter(in, {kMechToken, kOctetString})) return {};
  // The result points into the caller's bytes, which must outlive it.
  return in.take(in.remaining());
}

}  // namespace smb
