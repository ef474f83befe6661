#include "crypto/core/digest/hash.h"
#include "crypto/interface/operation.h"
#include "crypto/interface/report.h"

namespace crypto {
namespace {

struct DigestFamily {
  Family family;
  AlgorithmId id;
  size_t size;
  const char* initLine = "";
  const char* updateLine = "";
  const char* finalLine = "";
};

constexpr DigestFamily kFamilies[] = {
    {Family::Md5, AlgorithmId::Md5, Md5Context::kDigestSize,
     "VAULTWORK MD5 Init fail!! check error code[%d]\n",
     "VAULTWORK MD5 Update fail!! check error code[%d]\n",
     "VAULTWORK MD5 Final fail!! check error code[%d]\n"},
    {Family::Sha1, AlgorithmId::Sha1, kSha1Size,
     "VAULTWORK SHA1 Init fail!! check error code[%d]\n",
     "VAULTWORK SHA1 Update fail!! check error code[%d]\n",
     "VAULTWORK SHA1 Final fail!! check error code[%d]\n"},
    {Family::Sha256, AlgorithmId::Sha256, kSha256Size},
};

const DigestFamily* familyOf(const Operation& operation) {
  return std::ranges::find(kFamilies, operation.mapping[Role::Digest].family,
                           &DigestFamily::family);
}

Result init(Operation& operation) {
  const DigestFamily* family = familyOf(operation);
  if (family == std::end(kFamilies)) return Result::AlgorithmInvalid;
  if (operation.mapping[Role::Digest].engine != Engine::Core) return Result::EngineInvalid;
  if (const Result result = holdContainer(operation, family->id); failed(result)) return result;
  VaultworkContainer* hash = operation.holder.container.get();
  return checked(hash->digest.init(hash), family->initLine);
}

Result update(Operation& operation, ByteView data) {
  VaultworkContainer* hash = operation.holder.container.get();
  return checked(hash->digest.update(hash, data), familyOf(operation)->updateLine);
}

Result finish(Operation& operation, Output digest) {
  const Container hash = std::move(operation.holder.container);
  const Error error = hash->digest.finish(hash.get(), digest.bytes);
  if (!error) digest.setLength(familyOf(operation)->size);
  return checked(error, familyOf(operation)->finalLine);
}

}  // namespace

void installDigestSlots(OperationSlots& slots) { slots.digest = {init, update, finish}; }

}  // namespace crypto
