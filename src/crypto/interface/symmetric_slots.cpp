/*
 * Fills the symmetric slots with init, update and finish, which look the family up in kCiphers and
 * pass the call on. AES, DES and TDES share the block functions over a core container, RC4 has its
 * own functions, and ARIA works on a key in the holder without a container. The operation's own
 * copy of the mapping makes the choice, so the three calls reach the same cipher. Init must
 * succeed before the others run, and finish of a block cipher adds behind what update has written.
 */
#include "crypto/interface/operation.h"
#include "crypto/interface/report.h"

namespace crypto {
namespace {

struct BlockFamily {
  size_t blockSize;
  const char* encryptInitLine;
  const char* decryptInitLine;
  const char* updateLine;
  const char* lengthLine;
  const char* encryptFinalLine;
  const char* decryptFinalLine;
};

// The uneven spaces and number formats are part of the lines.
constexpr BlockFamily kAes = {kAesBlockSize,
                              "VAULTWORK AES Encrypt Init fail!! check error code[%d]\n",
                              "VAULTWORK AES Decrypt Init fail!! check error code[%d]\n",
                              "VAULTWORK AES Update fail!! check error code[%d]\n",
                              "Invalid input length. Check Padding. \n ",
                              "VAULTWORK AES Encrypt Final fail!! check error code[%d]\n",
                              "VAULTWORK AES Decrypt Final fail!! check error code[%d]\n"};
constexpr BlockFamily kDes = {primitives::Des::kBlockSize,
                              "VAULTWORK DES Encrypt Init fail!! check error code[%x]\n",
                              "VAULTWORK DES Decrypt Init fail!! check error code[%d]\n",
                              "VAULTWORK DES Update fail!! check error code[%x]\n",
                              "Invalid input length. Check Padding. \n",
                              "VAULTWORK DES Encrypt Final fail!! check error code[%x]\n",
                              "VAULTWORK DES Decrypt Final fail!! check error code[%x]\n"};
constexpr BlockFamily kTdes = {primitives::Des::kBlockSize,
                               "VAULTWORK TDES Encrypt Init fail!! check error code[%d]\n",
                               "VAULTWORK TDES Decrypt Init fail!! check error code[%d]\n",
                               "VAULTWORK TDES Update fail!! check error code[%d]\n",
                               "Invalid input length. Check Padding.\n ",
                               "VAULTWORK TDES Encrypt Final fail!! check error code[%d]\n",
                               "VAULTWORK TDES Decrypt Final fail!! check error code[%d]\n"};

struct ModeIds {
  Mode mode;
  ModeId encrypt, decrypt;
};

constexpr ModeIds kModeIds[] = {
    {Mode::Ecb, ModeId::EcbEncrypt, ModeId::EcbDecrypt},
    {Mode::Cbc, ModeId::CbcEncrypt, ModeId::CbcDecrypt},
    {Mode::Cfb, ModeId::CfbEncrypt, ModeId::CfbDecrypt},
    {Mode::Ofb, ModeId::OfbEncrypt, ModeId::OfbDecrypt},
    {Mode::Ctr, ModeId::CtrEncrypt, ModeId::CtrDecrypt},
};

Family familyOf(const Operation& operation) { return operation.mapping[Role::Symmetric].family; }
bool encrypts(const Operation& operation) { return operation.direction == Direction::Encrypt; }

const BlockFamily& blockFamilyOf(const Operation& operation) {
  const Family family = familyOf(operation);
  // The last choice is a default, not a test. It holds because kCiphers sends only AES, DES and
  // TDES to the functions that ask.
  return family == Family::Aes ? kAes : family == Family::Des ? kDes : kTdes;
}

// AES comes as three algorithms, told apart by the length of the key in bytes: 24 bytes give
// Aes192. DES and TDES have one each, and the length is not looked at.
AlgorithmId blockAlgorithm(Family family, size_t keySize) {
  if (family != Family::Aes) return family == Family::Des ? AlgorithmId::Des : AlgorithmId::Tdes;
  for (const auto id : {AlgorithmId::Aes128, AlgorithmId::Aes192, AlgorithmId::Aes256}) {
    if (BlockKey::keySize(id) == keySize) return id;
  }
  return AlgorithmId::None;
}

PaddingId paddingId(Padding padding) {
  if (padding == Padding::None) return PaddingId::None;
  return padding == Padding::Pkcs7 ? PaddingId::Count : PaddingId::Default;
}

Result initBlocks(Operation& operation, ByteView key) {
  const ModeIds* ids = std::ranges::find(kModeIds, operation.info.mode, &ModeIds::mode);
  // Tested before a container exists, so a mode without a row leaves the operation as it was.
  if (ids == std::end(kModeIds)) return Result::ModeInvalid;
  const AlgorithmId id = blockAlgorithm(familyOf(operation), key.size());
  if (const Result result = holdContainer(operation, id); failed(result)) return result;

  VaultworkContainer* cipher = operation.holder.container.get();
  const Error error =
      cipher->cipher.init(cipher, encrypts(operation) ? ids->encrypt : ids->decrypt,
                          paddingId(operation.info.padding), key, operation.info.iv);
  const BlockFamily& family = blockFamilyOf(operation);
  return checked(error, encrypts(operation) ? family.encryptInitLine : family.decryptInitLine);
}

Result updateBlocks(Operation& operation, ByteView input, Output output) {
  const BlockFamily& family = blockFamilyOf(operation);
  // Without padding nothing fills up a last block: 24 bytes are refused for AES, where 8 are left
  // over, but pass for DES.
  if (operation.info.padding == Padding::None && input.size() % family.blockSize != 0) {
    return report(family.lengthLine, Result::PaddingInvalid);
  }
  if (!encrypts(operation)) {
    // The last block holds the padding, and is left to finishBlocks.
    if (input.size() < family.blockSize) return Result::FunctionFailed;
    // Of 48 bytes of AES ciphertext, update decrypts 32, and finishBlocks, which is given the same
    // 48, takes the last 16.
    input = input.first(input.size() - family.blockSize);
  }
  VaultworkContainer* cipher = operation.holder.container.get();
  return checked(cipher->cipher.update(cipher, input, output), family.updateLine);
}

Result finishBlocks(Operation& operation, ByteView input, Output output) {
  const BlockFamily& family = blockFamilyOf(operation);
  const size_t lastSize = encrypts(operation) ? 0 : family.blockSize;
  if (input.size() < lastSize) return Result::FunctionFailed;

  // Moved into a local, so the container is freed on return whether finish succeeds or not, and
  // the operation no longer has one.
  const Container cipher = std::move(operation.holder.container);
  uint32_t added = 0;
  const Error error = cipher->cipher.finish(cipher.get(), input.last(lastSize),
                                            {output.bytes + *output.length, &added});
  // Without padding, the core does not count the last block that it has decrypted.
  if (operation.info.padding == Padding::None) added += uint32_t(lastSize);
  // For 32 bytes of AES ciphertext without padding, update has written 16 and the 16 added here
  // make 32. On failure the length stays as update left it.
  if (!error) *output.length += added;
  return checked(error, encrypts(operation) ? family.encryptFinalLine : family.decryptFinalLine);
}

Result initRc4(Operation& operation, ByteView key) {
  if (const Result result = holdContainer(operation, AlgorithmId::Rc4); failed(result)) {
    return result;
  }
  VaultworkContainer* rc4 = operation.holder.container.get();
  // RC4 is a stream cipher: it has no mode, padding or IV, and the direction makes no difference,
  // as both ways XOR the same key stream.
  return checked(rc4->cipher.init(rc4, ModeId::None, PaddingId::None, key, nullptr),
                 "VAULTWORK RC4 Init fail!! check error code[%d]\n");
}

Result updateRc4(Operation& operation, ByteView input, Output output) {
  VaultworkContainer* rc4 = operation.holder.container.get();
  return checked(rc4->cipher.update(rc4, input, output),
                 "VAULTWORK RC4 Update fail!! check error code[%d]\n");
}

Result initAria(Operation& operation, ByteView key) {
  // `init` has only matched the key to the size code; this also refuses sizes that ARIA does not
  // have, so that 128, 192 and 256 bits remain.
  const Result size = CrAL_CheckKeySize(Role::Symmetric, operation.mapping[Role::Symmetric]);
  if (failed(size)) return size;
  const auto setKey = encrypts(operation) ? PAXE_ARIA_SetEncryptKey : PAXE_ARIA_SetDecryptKey;
  setKey(operation.holder.aria.emplace(), key);
  return Result::Ok;
}

// The plain side is text, which is filled up with at least one zero and ends at the first.
Result updateAria(Operation& operation, ByteView input, Output output) {
  const size_t wholeBlocks = input.size() / kAriaBlockSize;
  // Encryption goes one block beyond the whole ones: 16 bytes become 32, and so do 20, which
  // leaves room for a zero after the text. Decryption keeps to whole blocks, 20 bytes giving 16,
  // except that an input shorter than one block counts as one.
  const size_t blocks = encrypts(operation) || wholeBlocks == 0 ? wholeBlocks + 1 : wholeBlocks;
  const std::span written(output.bytes, blocks * kAriaBlockSize);
  for (size_t offset = 0; offset < written.size(); offset += kAriaBlockSize) {
    SecretArray<uint8_t, kAriaBlockSize> block;
    // `offset` never passes input.size(), so the subtraction cannot wrap. When 16 bytes are
    // encrypted, the second round copies nothing.
    std::copy_n(input.data() + offset, std::min(block.size(), input.size() - offset),
                block.begin());
    PAXE_ARIA_Crypt(*operation.holder.aria, block.data(), &written[offset]);
  }
  // Decrypting the block of `hello` gives length 5. If no zero turns up, the search returns the
  // end and all of the output counts.
  const auto end = encrypts(operation) ? written.end() : std::ranges::find(written, 0);
  output.setLength(size_t(end - written.begin()));
  return Result::Ok;
}

Result finishEmpty(Operation& operation, ByteView, Output) { return releaseContexts(operation); }

struct Cipher {
  Family family;
  Engine engine;
  OperationSlots::Symmetric slots;
};

constexpr Cipher kCiphers[] = {
    {Family::Aes, Engine::Core, {initBlocks, updateBlocks, finishBlocks}},
    {Family::Des, Engine::Core, {initBlocks, updateBlocks, finishBlocks}},
    {Family::Tdes, Engine::Core, {initBlocks, updateBlocks, finishBlocks}},
    {Family::Rc4, Engine::Core, {initRc4, updateRc4, finishEmpty}},
    {Family::Aria, Engine::Aria, {initAria, updateAria, finishEmpty}},
};

// Points to the end of kCiphers for an unknown family. `init` refuses that, which is why update
// and finish may use the result without a test.
const Cipher* cipherOf(const Operation& operation) {
  return std::ranges::find(kCiphers, familyOf(operation), &Cipher::family);
}

Result init(Operation& operation, ByteView key) {
  // A key of 16 bytes needs the size code for 128 bits; under the code for 256 it is refused
  // before its family is looked at.
  if (8 * key.size() != CrAL_KeySizeCodeToBits(operation.info.keySize)) {
    return report("Key Invalid. can't init operation.\n", Result::KeyInvalid);
  }
  const Cipher* cipher = cipherOf(operation);
  if (cipher == std::end(kCiphers)) return Result::AlgorithmInvalid;
  if (cipher->engine != operation.mapping[Role::Symmetric].engine) return Result::EngineInvalid;
  return cipher->slots.init(operation, key);
}

Result update(Operation& operation, ByteView input, Output output) {
  return cipherOf(operation)->slots.update(operation, input, output);
}

Result finish(Operation& operation, ByteView input, Output output) {
  return cipherOf(operation)->slots.finish(operation, input, output);
}

}  // namespace

void installSymmetricSlots(OperationSlots& slots) { slots.symmetric = {init, update, finish}; }

}  // namespace crypto
