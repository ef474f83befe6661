// A key as it goes into the key store and comes out of it.
#pragma once

#include "crypto/core/bytes.h"
#include "crypto/core/public_key/curves.h"
#include "crypto/interface.h"

namespace crypto {

// One class, and flags.
using KeyType = uint32_t;

namespace key_type {

inline constexpr KeyType kProtected = 4;  // secrets are stored wrapped
inline constexpr KeyType kPublic = 8;
inline constexpr KeyType kPrivate = 16;  // also a symmetric key's secret
inline constexpr KeyType kPair = kPublic | kPrivate;

inline constexpr KeyType kAes = 128;
inline constexpr KeyType kAria = 256;
inline constexpr KeyType kDes = 512;
inline constexpr KeyType kTdes = 1024;
inline constexpr KeyType kRc4 = 2048;
inline constexpr KeyType kRsa = 16384;
inline constexpr KeyType kEc = 32768;
inline constexpr KeyType kEcdh = 65536;

constexpr KeyType classOf(KeyType type) { return type & ~(kAes - 1); }

constexpr bool isSymmetric(KeyType type) {
  const KeyType keyClass = classOf(type);
  return keyClass == kAes || keyClass == kAria || keyClass == kDes || keyClass == kTdes ||
         keyClass == kRc4;
}

}  // namespace key_type

struct KeyRecord {
  static constexpr size_t kComponentCount = 8;
  static constexpr size_t kMaxComponentSize = 512;
  using Component = Octets<kMaxComponentSize>;

  // Numbers are big-endian. The five last components are private parts of an RSA key that are
  // carried along, but never used.
  enum Index : size_t { Secret = 0, D = 0, E = 1, N = 2, X = 1, Y = 2 };
  static constexpr bool isPublic(size_t index) { return index == X || index == Y; }

  Component& operator[](Index index) { return components[index]; }
  const Component& operator[](Index index) const { return components[index]; }

  KeyId id = kNoKey;
  KeyType type = 0;
  CurveId curve = CurveId::None;  // means nothing in an ECDH key, which is always on secp160r1
  std::array<Component, kComponentCount> components;
};

}  // namespace crypto
