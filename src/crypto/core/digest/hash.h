// The five digests behind one face, for their containers and for HMAC.
#pragma once

#include <variant>

#include "crypto/core/container.h"
#include "crypto/core/digest/md5.h"
#include "crypto/core/digest/sha1.h"
#include "crypto/core/digest/sha2.h"

namespace crypto {

inline constexpr size_t kMaxDigestSize = kSha512Size;
inline constexpr size_t kMaxHashBlockSize = 128;

struct HashFunction {
  using State = std::variant<Md5Context, Sha1Context, Sha256Context, Sha512Context>;

  size_t blockSize;
  size_t digestSize;
  void (*init)(State&);
  void (*update)(State&, ByteView data);
  void (*finish)(State&, uint8_t* digest);
};

extern const HashFunction kMd5, kSha1, kSha256, kSha384, kSha512;

// One message on its way through a hash function.
class Hash {
 public:
  explicit Hash(const HashFunction& function) : function_(&function) { restart(); }

  void restart() { function_->init(state_); }
  Hash& update(ByteView data) {
    function_->update(state_, data);
    return *this;
  }
  void finish(uint8_t* digest) { function_->finish(state_, digest); }

 private:
  const HashFunction* function_;
  HashFunction::State state_;
};

void installDigest(VaultworkContainer& container, const HashFunction& function);

}  // namespace crypto
