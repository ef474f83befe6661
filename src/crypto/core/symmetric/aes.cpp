/*
 * Runs AES by table lookup on four big-endian column words. One transform serves both directions:
 * tables built at compile time carry the box, the column mixing and the row shift, and the
 * decrypting schedule is reshaped so that the inverse takes its steps in the forward order. A key
 * must therefore come from the setter of the direction it is used in.
 */
#include "crypto/core/symmetric/aes.h"

#include "crypto/core/symmetric/galois_field.h"
#include "primitives/byte_order.h"

namespace crypto {
namespace {

using primitives::loadBig;
using State = std::array<uint32_t, 4>;

// All that tells the cipher from its equivalent inverse.
struct Direction {
  ByteTable<uint8_t> box;
  std::array<ByteTable<uint32_t>, 4> mixed;  // by row: what a byte adds to its column in a round
  size_t rowShift;
};

constexpr Direction makeDirection(const ByteTable<uint8_t>& box, uint32_t mixColumn, size_t shift) {
  Direction direction = {box, {}, shift};
  for (size_t byte = 0; byte < box.size(); ++byte) {
    const uint32_t column = kAesField.scale(mixColumn, box[byte]);
    // Row 0 is the top byte, so a byte from a lower row adds the same column, rotated: a box value
    // of 1 gives 0x02010103 in row 0 and 0x03020101 in row 1.
    for (int row = 0; row < 4; ++row) direction.mixed[row][byte] = std::rotr(column, 8 * row);
  }
  return direction;
}

constexpr Direction kForward = makeDirection(kAesBox, 0x02010103, 1);
constexpr Direction kInverse = makeDirection(kAesInverseBox, 0x0e090d0b, 3);

constexpr uint8_t byteAt(uint32_t column, size_t row) { return uint8_t(column >> 8 * (3 - row)); }

uint32_t substituteWord(uint32_t word) {
  uint32_t result = 0;
  for (size_t row = 0; row < 4; ++row) result = result << 8 | kAesBox[byteAt(word, row)];
  return result;
}

uint32_t unmixColumn(uint32_t column) {
  // The table includes the inverse box, which the forward box cancels.
  uint32_t result = 0;
  for (size_t row = 0; row < 4; ++row) result ^= kInverse.mixed[row][kAesBox[byteAt(column, row)]];
  return result;
}

template <const Direction& Way>
void transform(const AesKey& key, const uint8_t* in, uint8_t* out) {
  State state;
  const auto shifted = [&](size_t column, size_t row) {
    // A shift of 3 is one column back modulo 4, which undoes the forward shift of 1.
    return byteAt(state[(column + row * Way.rowShift) % 4], row);
  };

  for (size_t i = 0; i < 4; ++i) state[i] = loadBig<uint32_t>(in + 4 * i) ^ key.words[i];
  for (size_t round = 1; round < key.rounds; ++round) {
    State next;
    for (size_t i = 0; i < 4; ++i) {
      next[i] = key.words[4 * round + i];
      for (size_t row = 0; row < 4; ++row) next[i] ^= Way.mixed[row][shifted(i, row)];
    }
    // Each new column reads from all four old ones, so the state is replaced only when the round
    // is complete.
    state = next;
  }
  for (size_t i = 0; i < 4; ++i) {
    for (size_t row = 0; row < 4; ++row) {
      // The last round mixes no columns, hence the plain box. The input was loaded whole at the
      // start, so writing over it does no harm.
      out[4 * i + row] = Way.box[shifted(i, row)] ^ byteAt(key.words[4 * key.rounds + i], row);
    }
  }
}

}  // namespace

void PAXE_AES_SetEncryptKey(AesKey& key, ByteView bytes) {
  const size_t keyWords = bytes.size() / 4;
  // Keys of 16, 24 and 32 bytes give 10, 12 and 14 rounds.
  key.rounds = keyWords + 6;
  for (size_t i = 0; i < keyWords; ++i) key.words[i] = loadBig<uint32_t>(&bytes[4 * i]);

  uint8_t roundConstant = 1;
  for (size_t i = keyWords; i < 4 * (key.rounds + 1); ++i) {
    uint32_t word = key.words[i - 1];
    if (i % keyWords == 0) {
      word = substituteWord(std::rotl(word, 8)) ^ (uint32_t{roundConstant} << 24);
      roundConstant = kAesField.multiply(roundConstant, 2);
    } else if (keyWords > 6 && i % keyWords == 4) {
      // Reached only with a 32-byte key, halfway between two round constants.
      word = substituteWord(word);
    }
    key.words[i] = key.words[i - keyWords] ^ word;
  }
}

void PAXE_AES_SetDecryptKey(AesKey& key, ByteView bytes) {
  AesKey forward;
  PAXE_AES_SetEncryptKey(forward, bytes);
  key.rounds = forward.rounds;
  for (size_t round = 0; round <= key.rounds; ++round) {
    const bool isOuter = round == 0 || round == key.rounds;
    for (size_t i = 0; i < 4; ++i) {
      const uint32_t word = forward.words[4 * (key.rounds - round) + i];
      // Adding the key after the inverse mixing instead of before it means unmixing the key too.
      // The first and last keys meet no mixing and stay as they are.
      key.words[4 * round + i] = isOuter ? word : unmixColumn(word);
    }
  }
}

void PAXE_AES_EncryptBlock(const AesKey& key, const uint8_t* in, uint8_t* out) {
  transform<kForward>(key, in, out);
}

void PAXE_AES_DecryptBlock(const AesKey& key, const uint8_t* in, uint8_t* out) {
  transform<kInverse>(key, in, out);
}

}  // namespace crypto
