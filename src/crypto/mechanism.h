// The words with which a session is told what to use for each kind of operation. A mechanism word
// is the sum of a family, a mode, a padding, a key size and an engine, each in bits of its own.
#pragma once

#include <cstdint>

namespace crypto {

// Which of a session's five mechanism words is meant.
enum class Role : uint32_t { KeyPair, Symmetric, Digest, Signing, Verification };

enum class Family : uint32_t {
  Aes = 0x10000,
  Aria = 0x20000,  // always ECB, over zero-terminated text
  Des = 0x30000,
  Tdes = 0x40000,
  Rc4 = 0x50000,
  Rsa = 0x60000,
  Ec = 0x80000,
  Ecdh = 0x90000,
  Md5 = 0xA0000,
  Sha1 = 0xB0000,
  Sha256 = 0xC0000,
};

enum class Mode : uint32_t {
  None = 0,
  Ecb = 0x1000,
  Cbc = 0x2000,
  Cfb = 0x3000,
  Ofb = 0x4000,
  Ctr = 0x5000,
};

enum class Padding : uint32_t {
  Default = 0,  // a block cipher pads as for Pkcs7
  None = 0x1000000,
  Pkcs7 = 0x2000000,
  Oaep = 0x3000000,
};

enum class KeySize : uint32_t {
  None = 0,
  Bits40 = 16,
  Bits48 = 32,
  Bits56 = 48,
  Bits64 = 64,
  Bits72 = 80,
  Bits80 = 96,
  Bits88 = 112,
  Bits96 = 128,
  Bits104 = 144,
  Bits112 = 160,
  Bits120 = 176,
  Bits128 = 192,
  Bits160 = 208,
  Bits192 = 224,
  Bits256 = 240,
  Bits512 = 256,
  Bits1024 = 272,
  Bits2048 = 288,
};

enum class Engine : uint32_t { Unavailable = 1, Core = 2, Aria = 3 };

// Whether encrypting, decrypting and unwrapping follow the symmetric word or the key-pair word.
// The two asymmetric types mean the same.
enum class EncryptType : int32_t { Symmetric, Asymmetric, AsymmetricAlternate };

}  // namespace crypto
