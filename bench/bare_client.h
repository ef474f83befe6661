#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "bench/scanner_process.h"
#include "simulator/network.h"

namespace bench {

// The least that a host can do to get colour A4 pages at 300 dpi from a feeder: one thread,
// blocking reads, and no look at the bytes, encrypted or not. Members throw when the scanner
// refuses.
class BareClient {
 public:
  struct Block {
    std::span<const uint8_t> bytes;
    size_t pixelBytes = 0;  // that they stand for
  };

  // Enough for the blocks of any such page.
  static constexpr size_t kPageRoom = 25 << 20;

  BareClient(const std::string& address, Blocks blocks);

  // Reads the blocks of the next page into `room`, one behind the other.
  std::vector<Block> readPage(std::span<uint8_t> room);

 private:
  void exchange(simulator::ByteView request, std::span<uint8_t> reply);
  simulator::Bytes command(simulator::ByteView request, size_t replySize);

  simulator::Descriptor socket_;
};

}  // namespace bench
