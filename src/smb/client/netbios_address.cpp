#include "smb/client/netbios_address.h"

#include "primitives/byte_reader.h"

namespace smb {
namespace {

constexpr size_t kMinLength = 54;
constexpr size_t kSocketOffset = 4;
constexpr size_t kNameOffset = 20;

}  // namespace

std::optional<NetbiosAddress> smb_copy_sockaddr(ByteView given) {
  if (given.empty() || given[0] < kMinLength || given[0] > given.size()) return {};
  given = given.first(given[0]);

  primitives::ByteReader labels(given.subspan(kNameOffset));
  while (const uint8_t length = labels.u8()) labels.skip(length);
  if (labels.failed()) return {};
  const ByteView name = given.subspan(kNameOffset, labels.position());

  primitives::ByteReader socket(given.subspan(kSocketOffset));
  return NetbiosAddress{
      .bytes = {given.begin(), given.end()},
      .socket = {socket.u8(),
                 socket.u8(),
                 socket.u16(),
                 {socket.u8(), socket.u8(), socket.u8(), socket.u8()}},
      .name = {name.begin(), name.end()},
  };
}

}  // namespace smb
