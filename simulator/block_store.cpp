/*
 * Draws, turns and cuts up served pages, and caches the resulting blocks in plain and encrypted
 * form. Both forms sit in one entry, and the encrypted one is made from the plain one on demand.
 */
#include "simulator/block_store.h"

namespace simulator {

Image sentImageOf(const ServedPage& page, const Settings& settings) {
  return turnedClockwise(settings.paper.draw(page.design), page.quarterTurns);
}

std::vector<Block> blocksOf(const ServedPage& page, const Settings& settings) {
  return cutIntoBlocks(sentImageOf(page, settings), page.compression, settings.coding);
}

BlockStore::Blocks BlockStore::plain(const ServedPage& page) { return entryFor(page).plain; }

BlockStore::Blocks BlockStore::encrypted(const ServedPage& page, const Cipher& cipher) {
  Entry& entry = entryFor(page);
  // The encrypted form fits a single key, so a new session key replaces it. Callers that still
  // hold the old blocks keep them through their shared pointer.
  if (entry.key != cipher.key) {
    std::vector<Block> blocks;
    for (const Block& block : *entry.plain) {
      blocks.push_back({cipher.encrypt(block.data), block.lines, block.width});
    }
    entry.encrypted = std::make_shared<const std::vector<Block>>(std::move(blocks));
    entry.key = cipher.key;
  }
  return entry.encrypted;
}

// The page number is not compared, so pages that look alike share an entry. The reference lasts
// until the next page is added.
BlockStore::Entry& BlockStore::entryFor(const ServedPage& page) {
  for (Entry& entry : entries_) {
    if (entry.page.design == page.design && entry.page.quarterTurns == page.quarterTurns &&
        entry.page.compression == page.compression) {
      return entry;
    }
  }
  if (settings_.paper.distinctPages == 0) entries_.clear();
  entries_.push_back({page, std::make_shared<const std::vector<Block>>(blocksOf(page, settings_))});
  return entries_.back();
}

}  // namespace simulator
