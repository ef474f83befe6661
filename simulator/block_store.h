#pragma once

#include <memory>

#include "simulator/cipher.h"
#include "simulator/record.h"
#include "simulator/settings.h"

namespace simulator {

Image sentImageOf(const ServedPage& page, const Settings& settings);
std::vector<Block> blocksOf(const ServedPage& page, const Settings& settings);

// Makes the blocks of pages as they go on the wire, and keeps those of pages that will come again.
class BlockStore {
 public:
  using Blocks = std::shared_ptr<const std::vector<Block>>;

  explicit BlockStore(const Settings& settings) : settings_(settings) {}

  Blocks plain(const ServedPage& page);
  Blocks encrypted(const ServedPage& page, const Cipher& cipher);

 private:
  struct Entry {
    ServedPage page;
    Blocks plain{};
    Blocks encrypted{};
    Bytes key{};
  };

  // With its plain blocks made.
  Entry& entryFor(const ServedPage& page);

  const Settings& settings_;
  std::vector<Entry> entries_;
};

}  // namespace simulator
