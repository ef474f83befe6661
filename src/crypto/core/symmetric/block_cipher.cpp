/*
 * Turns the one-block steps of the chaining modes into a cipher over input of any length. init
 * sets up key, chain and padding; update and finish then gather input into whole blocks, which
 * runBlocks drives through the mode's step. The Context in the container carries the chain and the
 * unfinished block from call to call, so the calls for one message must come in order, beginning
 * with init.
 */
#include "crypto/core/symmetric/block_cipher.h"

#include <optional>

#include "crypto/core/symmetric/aes_cbc.h"
#include "crypto/core/symmetric/block_modes.h"
#include "primitives/byte_order.h"

namespace crypto {
namespace {

struct ChainingMode {
  ModeId id;
  ModeStep* step;
  Direction direction;
  // CFB, OFB and CTR run the cipher forwards both ways, so only the ECB and CBC decryption entries
  // set this.
  Direction keyDirection = Direction::Encrypt;
};

constexpr ChainingMode kModes[] = {
    {ModeId::EcbEncrypt, PAXE_ECB_EncryptBlock, Direction::Encrypt},
    {ModeId::CbcEncrypt, PAXE_CBC_EncryptBlock, Direction::Encrypt},
    {ModeId::CfbEncrypt, PAXE_CFB_EncryptBlock, Direction::Encrypt},
    {ModeId::OfbEncrypt, PAXE_OFB_Block, Direction::Encrypt},
    {ModeId::CtrEncrypt, PAXE_CTR_Block, Direction::Encrypt},
    {ModeId::EcbDecrypt, PAXE_ECB_DecryptBlock, Direction::Decrypt, Direction::Decrypt},
    {ModeId::CbcDecrypt, PAXE_CBC_DecryptBlock, Direction::Decrypt, Direction::Decrypt},
    {ModeId::CfbDecrypt, PAXE_CFB_DecryptBlock, Direction::Decrypt},
    {ModeId::OfbDecrypt, PAXE_OFB_Block, Direction::Decrypt},
    {ModeId::CtrDecrypt, PAXE_CTR_Block, Direction::Decrypt},
};

struct Context {
  const ChainingMode* mode = nullptr;  // null until init has succeeded
  PaddingId padding = PaddingId::None;
  BlockKey key;
  Chain chain;
  // Input that does not fill a block yet. Between calls it is always short of a block, since feed
  // passes a block on as soon as it is full.
  AesBlock kept;
  size_t keptCount = 0;
};

// For 5 missing bytes, Count gives 5, CountLessOne gives 4 and Zeros gives 0.
uint8_t padByte(PaddingId padding, size_t count) {
  if (padding == PaddingId::Zeros) return 0;
  return uint8_t(padding == PaddingId::CountLessOne ? count - 1 : count);
}

// Nothing when the padding is malformed.
std::optional<size_t> unpaddedLength(PaddingId padding, ByteView block) {
  if (padding == PaddingId::None) return 0;
  if (padding == PaddingId::Zeros) {
    while (!block.empty() && block.back() == 0) block = block.first(block.size() - 1);
    // Padding zeros cannot be told from data, so zero bytes that ended the plaintext are dropped
    // as well.
    return block.size();
  }
  // Kept as a size_t, so that a last byte of 255 becomes 256 under CountLessOne and is refused,
  // rather than wrapping to 0.
  const size_t count = block.back() + (padding == PaddingId::CountLessOne ? 1 : 0);
  if (count == 0 || count > block.size()) return std::nullopt;
  if (size_t(std::ranges::count(block.last(count), block.back())) != count) return std::nullopt;
  return block.size() - count;
}

void runBlocks(Context& context, const uint8_t* in, uint8_t* out, size_t blocks) {
  if (context.mode->id == ModeId::CbcDecrypt && context.key.aes()) {
    return aesCbcDecrypt(context.key, context.chain, in, out, blocks);
  }
  const size_t blockSize = context.key.blockSize();
  for (; blocks > 0; --blocks, in += blockSize, out += blockSize) {
    context.mode->step(context.key, context.chain, in, out);
  }
}

void keep(Context& context, ByteView bytes) {
  std::ranges::copy(bytes, context.kept.begin() + context.keptCount);
  context.keptCount += bytes.size();
}

size_t flushKept(Context& context, uint8_t* out) {
  runBlocks(context, context.kept.data(), out, 1);
  context.keptCount = 0;
  return context.key.blockSize();
}

// Returns how many bytes were written.
size_t feed(Context& context, ByteView input, uint8_t* out) {
  const size_t blockSize = context.key.blockSize();
  size_t written = 0;
  // With 16-byte blocks, 5 bytes kept and 30 coming in, 11 complete the kept block, 16 run
  // straight from the input and 3 are kept. Input that cannot complete a block is only added to
  // what is kept.
  if (const size_t lacking = blockSize - context.keptCount; input.size() >= lacking) {
    if (context.keptCount > 0) {
      keep(context, input.first(lacking));
      input = input.subspan(lacking);
      written = flushKept(context, out);
    }
    const size_t blocks = input.size() / blockSize;
    runBlocks(context, input.data(), out + written, blocks);
    input = input.subspan(blocks * blockSize);
    written += blocks * blockSize;
  }
  keep(context, input);
  return written;
}

Error finishEncrypting(Context& context, ByteView input, Output output) {
  size_t written = feed(context, input, output.bytes);
  if (context.padding != PaddingId::None) {
    // Between 1 and a whole block: a message that ends on a block boundary gets a full block of
    // padding, with Zeros too. So 32 bytes become 48 under AES.
    const size_t count = context.key.blockSize() - context.keptCount;
    std::fill_n(&context.kept[context.keptCount], count, padByte(context.padding, count));
    context.keptCount += count;
  }
  if (context.keptCount > 0) written += flushKept(context, output.bytes + written);
  output.setLength(written);
  return PAXE_OK;
}

Error finishDecrypting(Context& context, ByteView input, Output output) {
  output.setLength(0);
  if (context.padding == PaddingId::None && input.empty()) return PAXE_OK;
  // feed leaves no full block waiting, so the caller must hold back at least the final byte of the
  // message from update and pass it here.
  if (context.keptCount + input.size() != context.key.blockSize()) return PAXE_ERR_INVALID;

  keep(context, input);
  // The whole block is written before its padding is looked at, so the output needs room for all
  // of it even when fewer bytes are reported.
  const ByteView block(output.bytes, flushKept(context, output.bytes));
  const auto length = unpaddedLength(context.padding, block);
  if (!length) return PAXE_ERR_INVALID;
  output.setLength(*length);
  return PAXE_OK;
}

Error init(VaultworkContainer* container, ModeId modeId, PaddingId padding, ByteView key,
           const uint8_t* iv) {
  auto* context = contextOf<Context>(container);
  if (!context || isMissing(key)) return PAXE_ERR_NULL;

  AlgorithmId id = container->id;
  // A longer key selects the three-key variant. The container's own id stays as it is, so the next
  // init decides afresh.
  if (id == AlgorithmId::Tdes && key.size() > BlockKey::keySize(id)) {
    id = AlgorithmId::TdesThreeKeys;
  }
  if (padding == PaddingId::Default) padding = PaddingId::Count;
  const auto* mode = std::ranges::find(kModes, modeId, &ChainingMode::id);
  // The range test relies on the order of PaddingId, from Count up to None.
  if (mode == std::end(kModes) || key.size() != BlockKey::keySize(id) ||
      padding < PaddingId::Count || padding > PaddingId::None) {
    return PAXE_ERR_INVALID;
  }

  *context = {mode, padding};
  if (const Error error = context->key.set(id, key.data(), mode->keyDirection)) return error;
  Chain& chain = context->chain;
  if (iv) std::copy_n(iv, context->key.blockSize(), chain.value.begin());
  if (context->key.aes()) {
    // Read as big-endian: an IV that ends in 00 00 00 05 starts the counter at 5.
    chain.counter = primitives::loadBig<uint32_t>(std::span(chain.value).last<4>().data());
  }
  return PAXE_OK;
}

Error update(VaultworkContainer* container, ByteView input, Output output) {
  auto* context = contextOf<Context>(container);
  if (!context || isMissing(input) || !output.bytes) return PAXE_ERR_NULL;
  if (!context->mode) return PAXE_ERR_INVALID;
  output.setLength(feed(*context, input, output.bytes));
  return PAXE_OK;
}

Error finish(VaultworkContainer* container, ByteView input, Output output) {
  auto* context = contextOf<Context>(container);
  if (!context || !output.bytes) return PAXE_ERR_NULL;
  if (!context->mode) return PAXE_ERR_INVALID;
  return context->mode->direction == Direction::Encrypt ? finishEncrypting(*context, input, output)
                                                        : finishDecrypting(*context, input, output);
}

template <Direction Way>
Error oneBlock(VaultworkContainer* container, const uint8_t* keyBytes, const uint8_t* in,
               uint8_t* out) {
  if (!container || !in || !out) return PAXE_ERR_NULL;
  // A key of its own leaves the context, and a message under way there, untouched.
  BlockKey key;
  if (const Error error = key.set(container->id, keyBytes, Way)) return error;
  key.apply(in, out);
  return PAXE_OK;
}

}  // namespace

void installBlockCipher(VaultworkContainer& container) {
  container.context = Context();
  container.cipher = {init, update, finish, oneBlock<Direction::Encrypt>,
                      oneBlock<Direction::Decrypt>};
}

}  // namespace crypto
