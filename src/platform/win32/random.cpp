#include "platform/random.h"

#include <windows.h>
// This one needs the types of windows.h.
#include <wincrypt.h>

namespace platform {

bool systemRandomBytes(std::span<uint8_t> bytes) {
  HCRYPTPROV provider = 0;
  if (!CryptAcquireContextA(&provider, nullptr, nullptr, PROV_RSA_FULL,
                            CRYPT_VERIFYCONTEXT | CRYPT_SILENT)) {
    return false;
  }
  const bool filled = bytes.empty() || CryptGenRandom(provider, bytes.size(), bytes.data());
  CryptReleaseContext(provider, 0);
  return filled;
}

}  // namespace platform
