#include "crypto/interface/key_generation.h"

#include "crypto/core/number/random_number.h"
#include "crypto/interface/report.h"
#include "crypto/interface/session.h"

namespace crypto {
namespace {

Result refuse(const char* line) { return report(line, Result::InvalidParameter); }
Result refuseSession() { return refuse("Session ID is invalid.\n"); }

Result generateOnCurve(SessionHandle handle, CurveId curve, KeyRecord* record,
                       Result (*generate)(CurveId, KeyRecord&), const char* wrongEngineLine) {
  if (curve == CurveId::None) return refuse("EC_ID is invalid.\n");
  if (!record) return refuse("Key buffer to store is NULL.\n");
  const CrAL_Session* session = findSession(handle);
  if (!session) return refuseSession();
  // It is the signing word that decides, also for ECDH.
  if (session->mapping[Role::Signing].engine != Engine::Core) return refuse(wrongEngineLine);
  if (curve != CurveId::Secp160r1) return refuse("Vaultwork can't support this EC ID");

  if (!failed(generate(curve, *record))) return Result::Ok;
  return report("Vaultwork_gen_EC_keypair is failed.\n", Result::FunctionFailed);
}

}  // namespace

Result generate_random_number(SessionHandle handle, size_t bits, uint8_t* output) {
  const CrAL_Session* session = findSession(handle);
  if (!session) return refuseSession();
  const Engine engine = session->mapping[Role::Symmetric].engine;
  if (engine != Engine::Core && engine != Engine::Aria) return Result::EngineInvalid;
  return checked(PAXE_RandomGenerate(services().randomState, bits, output));
}

Result generate_RSA_keypair(SessionHandle handle, KeyRecord& record, uint32_t bits) {
  const CrAL_Session* session = findSession(handle);
  if (!session) return refuseSession();
  const Mechanism mechanism = session->mapping[Role::KeyPair];
  if (mechanism.engine != Engine::Core) return Result::EngineInvalid;
  if (mechanism.padding != Padding::Oaep && mechanism.padding != Padding::None) {
    return Result::PaddingInvalid;
  }
  if (bits != 1024 && bits != 2048) return Result::EngineInvalid;

  const Container rsa =
      create_VaultworkContainer(bits == 1024 ? AlgorithmId::Rsa1024 : AlgorithmId::Rsa2048);
  if (!rsa) return Result::FunctionFailed;
  return checked(rsa->rsa.generateKey(rsa.get(), PaddingId::RsaOaep, record[KeyRecord::N].output(),
                                      record[KeyRecord::E].output(),
                                      record[KeyRecord::D].output()));
}

Result generate_ECDH_keypair(SessionHandle session, CurveId curve, KeyRecord* record) {
  return generateOnCurve(session, curve, record, Vaultwork_gen_ECDH_keypair,
                         "This engine is not supported in generate_ECDH_keypair function.\n");
}

Result generate_EC_keypair(SessionHandle session, CurveId curve, KeyRecord* record) {
  return generateOnCurve(session, curve, record, Vaultwork_gen_EC_keypair,
                         "This engine is not supported in generate_EC_keypair function.\n");
}

Result Vaultwork_gen_ECDH_keypair(CurveId curve, KeyRecord& record) {
  if (curve != CurveId::Secp160r1) return Result::InvalidParameter;
  const Container ecdh = createOnSecp160r1(AlgorithmId::Ecdh);
  SecretArray<uint8_t, kScalarSize> d;
  std::array<uint8_t, 2 * kScalarSize> point;
  if (!ecdh || ecdh->ecdh.generateKeyPair(ecdh.get(), d.data(), point.data())) {
    return Result::FunctionFailed;
  }
  record[KeyRecord::D].assign(d);
  record[KeyRecord::X].assign(ByteView(point).first(kScalarSize));
  record[KeyRecord::Y].assign(ByteView(point).last(kScalarSize));
  return Result::Ok;
}

Result Vaultwork_gen_EC_keypair(CurveId curve, KeyRecord& record) {
  if (curve != CurveId::Secp160r1) return Result::InvalidParameter;
  const Container ecdsa = createOnSecp160r1(AlgorithmId::Ecdsa);
  if (!ecdsa) return Result::FunctionFailed;
  return checked(ecdsa->ec.generateKeyPair(ecdsa.get(), record[KeyRecord::D].output(),
                                           record[KeyRecord::X].output(),
                                           record[KeyRecord::Y].output()));
}

Container createOnSecp160r1(AlgorithmId id) {
  Container container = create_VaultworkContainer(id);
  const CurveParameters& curve = findCurve(CurveId::Secp160r1)->parameters;
  if (container && container->ec.setCurve(container.get(), curve)) container.reset();
  return container;
}

Result PAXE_generateDHKey(Engine engine, VaultworkContainer* container, const uint8_t* peerPoint,
                          const uint8_t* privateKey, std::span<uint8_t> shared) {
  if (!container || !peerPoint) return refuse("Input key is NULL.\n");
  if (isMissing(shared)) return refuse("Out buffer to store authentication key is NULL.\n");
  if (engine != Engine::Core) return refuse("This engine is not supported.\n");
  if (shared.size() < kScalarSize) {
    return refuse("Out buffer size must be bigger than 20(bytes) or same in Vaultwork.\n");
  }
  if (!privateKey) return refuse("Generated random number is NULL.\n");
  return checked(container->ecdh.computeShared(container, privateKey, peerPoint, shared.data()),
                 "PAXE_generateDHKey is failed.\n");
}

}  // namespace crypto
