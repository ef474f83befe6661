#include "platform/random.h"

#include <atomic>

namespace platform {
namespace {

constinit std::atomic<RandomSource> currentSource = systemRandomBytes;

}  // namespace

bool randomBytes(std::span<uint8_t> bytes) { return currentSource.load()(bytes); }

void replaceRandomSource(RandomSource source) {
  currentSource = source ? source : systemRandomBytes;
}

}  // namespace platform
