#include "crypto/core/symmetric/rc4.h"

#include <numeric>

namespace crypto {
namespace {

constexpr size_t kMaxKeySize = 32;

Error init(VaultworkContainer* container, ModeId, PaddingId, ByteView key, const uint8_t*) {
  auto* context = contextOf<Rc4Context>(container);
  if (!context || isMissing(key)) return PAXE_ERR_NULL;
  if (key.empty() || key.size() > kMaxKeySize) return PAXE_ERR_INVALID;
  PAXE_RC4_SetKey(*context, key);
  return PAXE_OK;
}

Error update(VaultworkContainer* container, ByteView input, Output output) {
  auto* context = contextOf<Rc4Context>(container);
  if (!context || isMissing(input) || !output.bytes) return PAXE_ERR_NULL;
  PAXE_RC4_Crypt(*context, input, output.bytes);
  output.setLength(input.size());
  return PAXE_OK;
}

}  // namespace

void PAXE_RC4_SetKey(Rc4Context& context, ByteView key) {
  auto& s = context.permutation;
  std::iota(s.begin(), s.end(), uint8_t{0});
  uint8_t j = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    j += s[i] + key[i % key.size()];
    std::swap(s[i], s[j]);
  }
  context.i = context.j = 0;
}

void PAXE_RC4_Crypt(Rc4Context& context, ByteView input, uint8_t* output) {
  auto& [s, i, j] = context;
  for (const uint8_t byte : input) {
    j += s[++i];
    std::swap(s[i], s[j]);
    *output++ = byte ^ s[uint8_t(s[i] + s[j])];
  }
}

void installRc4(VaultworkContainer& container) {
  container.context = Rc4Context();
  container.cipher = {init, update};
}

}  // namespace crypto
