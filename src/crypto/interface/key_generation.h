// Where a session meets the core's generators. The session's words must name the right engine.
#pragma once

#include "crypto/core/container.h"
#include "crypto/interface/key_record.h"

namespace crypto {

// `bits` is rounded up to whole bytes.
Result generate_random_number(SessionHandle session, size_t bits, uint8_t* output);

// Of 1024 or 2048 bits.
Result generate_RSA_keypair(SessionHandle session, KeyRecord& record, uint32_t bits);

// All four serve secp160r1 only.
Result generate_ECDH_keypair(SessionHandle session, CurveId curve, KeyRecord* record);
Result generate_EC_keypair(SessionHandle session, CurveId curve, KeyRecord* record);
Result Vaultwork_gen_ECDH_keypair(CurveId curve, KeyRecord& record);
Result Vaultwork_gen_EC_keypair(CurveId curve, KeyRecord& record);

// An ECDH or ECDSA container whose curve is set to secp160r1; null when that fails.
Container createOnSecp160r1(AlgorithmId id);

// Writes the 20 bytes on which the two keys agree. `peerPoint` is x and y.
Result PAXE_generateDHKey(Engine engine, VaultworkContainer* container, const uint8_t* peerPoint,
                          const uint8_t* privateKey, std::span<uint8_t> shared);

}  // namespace crypto
