// The one shape that the core gives every algorithm: a context, and slots that work on it.
//
// Every slot answers PAXE_ERR_NULL when the container, its context or a buffer that it needs is
// missing. No slot allocates. Numbers are big-endian.
#pragma once

#include <any>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "crypto/core/bytes.h"
#include "crypto/core/error.h"

namespace crypto {

enum class AlgorithmId : uint32_t {
  None = 0,
  Random = 1011,
  Md5 = 1021,
  Sha1 = 1022,
  Sha256 = 1023,
  Sha384 = 1024,
  Sha512 = 1025,
  AesCmac = 1031,
  HmacMd5 = 1032,
  HmacSha1 = 1033,
  HmacSha256 = 1034,
  HmacSha384 = 1035,
  HmacSha512 = 1036,
  Aes128 = 1041,
  Des = 1042,
  Tdes = 1043,
  TdesThreeKeys = 1044,  // names a key schedule only: the Tdes container takes both key sizes
  Rc4 = 1045,
  Snow2 = 1046,
  Aes192 = 1047,
  Aes256 = 1048,
  Rsa = 1051,  // the same as Rsa1024
  Rsa1024 = 1054,
  Rsa2048 = 1055,
  Rsa3072 = 1056,
  Rsa512 = 1057,
  Dsa = 1061,
  Ecdsa = 1062,
  Ecdh = 1072,
};

enum class ModeId : uint32_t {
  None = 0,
  EcbEncrypt = 1111,
  CbcEncrypt = 1112,
  CfbEncrypt = 1113,
  OfbEncrypt = 1114,
  CtrEncrypt = 1115,
  EcbDecrypt = 1121,
  CbcDecrypt = 1122,
  CfbDecrypt = 1123,
  OfbDecrypt = 1124,
  CtrDecrypt = 1125,
};

enum class PaddingId : uint32_t {
  Default = 0,  // the same as Count
  RsaEncryption = 1131,
  RsaOaep = 1132,
  RsaSignature = 1133,
  RsaPss = 1138,
  Count = 1201,         // each pad byte holds the number of pad bytes
  CountLessOne = 1202,  // each holds one less
  Zeros = 1203,
  None = 1204,
};

// y² = x³ + ax + b modulo p, with a base point of order n.
struct CurveParameters {
  ByteView p, a, b, gx, gy, n;
};

struct VaultworkContainer;

struct RandomSlots {
  Error (*seed)(VaultworkContainer*, const uint8_t* sixteenBytes);
  Error (*generate)(VaultworkContainer*, size_t bits, uint8_t* output);
};

struct DigestSlots {
  Error (*init)(VaultworkContainer*);
  Error (*update)(VaultworkContainer*, ByteView data);
  Error (*finish)(VaultworkContainer*, uint8_t* digest);
  Error (*oneShot)(VaultworkContainer*, ByteView data, uint8_t* digest);
};

struct MacSlots {
  Error (*init)(VaultworkContainer*, ByteView key);
  Error (*update)(VaultworkContainer*, ByteView data);
  Error (*finish)(VaultworkContainer*, Output mac);
  Error (*oneShot)(VaultworkContainer*, ByteView key, ByteView data, Output mac);
};

struct EcdhSlots {
  Error (*generateKeyPair)(VaultworkContainer*, uint8_t* privateKey, uint8_t* publicKey);
  Error (*computeShared)(VaultworkContainer*, const uint8_t* privateKey, const uint8_t* peerKey,
                         uint8_t* shared);
};

struct CipherSlots {
  Error (*init)(VaultworkContainer*, ModeId, PaddingId, ByteView key, const uint8_t* iv);
  Error (*update)(VaultworkContainer*, ByteView input, Output output);
  Error (*finish)(VaultworkContainer*, ByteView input, Output output);
  Error (*encryptBlock)(VaultworkContainer*, const uint8_t* key, const uint8_t* in, uint8_t* out);
  Error (*decryptBlock)(VaultworkContainer*, const uint8_t* key, const uint8_t* in, uint8_t* out);
};

struct PublicKeySlots {
  Error (*encrypt)(VaultworkContainer*, ByteView input, Output output);
  Error (*decrypt)(VaultworkContainer*, ByteView input, Output output);
  Error (*sign)(VaultworkContainer*, ByteView digest, Output signature);
  // The signature is good only when the answer and the verdict are both PAXE_OK.
  Error (*verify)(VaultworkContainer*, ByteView digest, ByteView signature, Error* verdict);
};

struct DsaSlots {
  Error (*generateParameters)(VaultworkContainer*, size_t sizeIndex, Output p, Output q, Output g);
  Error (*setParameters)(VaultworkContainer*, ByteView p, ByteView q, ByteView g);
  Error (*generateKey)(VaultworkContainer*, Output y, Output x);
  Error (*setKey)(VaultworkContainer*, ByteView y, ByteView x);
};

struct RsaSlots {
  Error (*generateKey)(VaultworkContainer*, PaddingId, Output n, Output e, Output d);
  Error (*generateKeyFor)(VaultworkContainer*, PaddingId, ByteView e, Output n, Output d);
  Error (*setKey)(VaultworkContainer*, PaddingId, ByteView n, ByteView e, ByteView d);
};

struct EcSlots {
  Error (*setCurve)(VaultworkContainer*, const CurveParameters&);
  Error (*generateKeyPair)(VaultworkContainer*, Output d, Output x, Output y);
  Error (*setKeyPair)(VaultworkContainer*, ByteView d, ByteView x, ByteView y);
};

// The slots that an algorithm has no use for are null.
struct VaultworkContainer {
  AlgorithmId id = AlgorithmId::None;
  std::any context;
  RandomSlots random{};
  DigestSlots digest{};
  MacSlots mac{};
  EcdhSlots ecdh{};
  CipherSlots cipher{};
  PublicKeySlots publicKey{};
  DsaSlots dsa{};
  RsaSlots rsa{};
  EcSlots ec{};
};

// Null without a container, and for one of another algorithm.
template <typename Context>
Context* contextOf(VaultworkContainer* container) {
  return container ? std::any_cast<Context>(&container->context) : nullptr;
}

// Wipes the keys that the context holds.
void destroy_VaultworkContainer(VaultworkContainer* container);

struct ContainerDestroyer {
  void operator()(VaultworkContainer* container) const { destroy_VaultworkContainer(container); }
};
using Container = std::unique_ptr<VaultworkContainer, ContainerDestroyer>;

// Null for an id that has no container, and when memory is short.
Container create_VaultworkContainer(AlgorithmId id);

}  // namespace crypto
