/*
 * Computes HMAC and AES-128 CMAC behind one set of container slots. Each algorithm is a small
 * class with start, update and finish, which the templates below turn into slot functions. The
 * container's context holds an unkeyed copy, made at installation, beside the message in progress.
 * init copies the first into the second and keys it, update feeds it, and finish writes the MAC
 * and discards it.
 */
#include "crypto/core/digest/mac.h"

#include <optional>

#include "crypto/core/symmetric/block_modes.h"

namespace crypto {
namespace {

class Hmac {
 public:
  explicit Hmac(const HashFunction& function) : function_(&function), inner_(function) {}

  // Expects a fresh copy, since a short key overwrites just the front of key_ and the rest serves
  // as its padding. With a block of 64 bytes, a key of 64 is used as it is and one of 65 is
  // replaced by its digest.
  Error start(ByteView key) {
    if (key.size() > function_->blockSize) {
      Hash(*function_).update(key).finish(key_.data());
    } else {
      std::ranges::copy(key, key_.begin());
    }
    inner_ = keyed(kInnerPad);
    return PAXE_OK;
  }

  void update(ByteView data) { inner_.update(data); }

  // Hashes the outer-padded key followed by the inner digest. key_ must therefore last until here.
  void finish(Output mac) {
    Octets<kMaxDigestSize> inner;
    inner_.finish(inner.reset(function_->digestSize).data());
    keyed(kOuterPad).update(inner.view()).finish(mac.bytes);
    mac.setLength(function_->digestSize);
  }

 private:
  static constexpr uint8_t kInnerPad = 0x36;
  static constexpr uint8_t kOuterPad = 0x5c;

  // Pads a copy, because key_ is needed again with the other pad. The key fills exactly one block.
  Hash keyed(uint8_t pad) const {
    auto block = key_;
    for (uint8_t& byte : block) byte ^= pad;
    return Hash(*function_).update(ByteView(block).first(function_->blockSize));
  }

  const HashFunction* function_;
  SecretArray<uint8_t, kMaxHashBlockSize> key_;
  Hash inner_;
};

class Cmac {
 public:
  Error start(ByteView key) {
    if (key.size() != BlockKey::keySize(AlgorithmId::Aes128)) return PAXE_ERR_INVALID;
    return key_.set(AlgorithmId::Aes128, key.data(), Direction::Encrypt);
  }

  // A full block waits for the next byte, since the last one is treated differently.
  void update(ByteView data) {
    for (const uint8_t byte : data) {
      if (pendingCount_ == kAesBlockSize) chainPending();
      pending_[pendingCount_++] = byte;
    }
  }

  // A full last block is mixed with the first subkey. A shorter one, or an empty message, gets the
  // end mark and the second subkey, which is the first doubled again.
  void finish(Output mac) {
    AesBlock subkey;
    key_.apply(subkey.data(), subkey.data());
    doubleInField(subkey);
    if (pendingCount_ < kAesBlockSize) {
      pending_[pendingCount_] = kEndMark;
      doubleInField(subkey);
    }
    xorBytes(pending_.data(), pending_.data(), subkey.data(), kAesBlockSize);
    chainPending();
    mac.write(chain_.value);
  }

 private:
  static constexpr uint8_t kEndMark = 0x80;
  static constexpr uint8_t kFieldPolynomial = 0x87;

  static void doubleInField(AesBlock& block) {
    // The top bit must be read before the shift loses it. A block of 0x80 and fifteen zeros
    // doubles to fifteen zeros and 0x87.
    const uint8_t reduction = block[0] >> 7 ? kFieldPolynomial : 0;
    for (size_t i = 0; i + 1 < kAesBlockSize; ++i) {
      block[i] = uint8_t(block[i] << 1 | block[i + 1] >> 7);
    }
    block[kAesBlockSize - 1] = uint8_t(block[kAesBlockSize - 1] << 1 ^ reduction);
  }

  void chainPending() {
    PAXE_CBC_EncryptBlock(key_, chain_, pending_.data(), pending_.data());
    // The zeros become the padding if the next block stays short.
    pending_.fill(0);
    pendingCount_ = 0;
  }

  BlockKey key_;
  Chain chain_;
  AesBlock pending_;
  size_t pendingCount_ = 0;
};

template <typename Mac>
struct Context {
  Mac unkeyed;
  std::optional<Mac> running;
};

template <typename Mac>
Error init(VaultworkContainer* container, ByteView key) {
  auto* context = contextOf<Context<Mac>>(container);
  if (!context || isMissing(key)) return PAXE_ERR_NULL;
  const Error error = context->running.emplace(context->unkeyed).start(key);
  // A refused key leaves no message running, so a later update answers PAXE_ERR_NULL.
  if (error) context->running.reset();
  return error;
}

template <typename Mac>
Error update(VaultworkContainer* container, ByteView data) {
  if (data.empty()) return PAXE_OK;
  auto* context = contextOf<Context<Mac>>(container);
  if (!context || !context->running || isMissing(data)) return PAXE_ERR_NULL;
  context->running->update(data);
  return PAXE_OK;
}

template <typename Mac>
Error finish(VaultworkContainer* container, Output mac) {
  auto* context = contextOf<Context<Mac>>(container);
  if (!context || !context->running || !mac.bytes) return PAXE_ERR_NULL;
  context->running->finish(mac);
  context->running.reset();
  return PAXE_OK;
}

template <typename Mac>
Error oneShot(VaultworkContainer* container, ByteView key, ByteView data, Output mac) {
  if (const Error error = init<Mac>(container, key)) return error;
  if (const Error error = update<Mac>(container, data)) return error;
  return finish<Mac>(container, mac);
}

template <typename Mac>
void install(VaultworkContainer& container, const Mac& unkeyed) {
  container.context = Context<Mac>{unkeyed};
  container.mac = {init<Mac>, update<Mac>, finish<Mac>, oneShot<Mac>};
}

}  // namespace

void installHmac(VaultworkContainer& container, const HashFunction& function) {
  install(container, Hmac(function));
}

void installCmac(VaultworkContainer& container) { install(container, Cmac()); }

}  // namespace crypto
