// What the simulated scanner remembers of its host.
#pragma once

#include <optional>
#include <string>

#include "simulator/fault.h"
#include "simulator/page/document.h"
#include "simulator/wire.h"

namespace simulator {

// Everything is counted from 1.
struct Command {
  unsigned number = 0;  // over all connections
  Opcode opcode{};
  Bytes request{};
  unsigned page = 0;   // that OBJECT POSITION, READ or READ IMAGE is about; else 0
  unsigned block = 0;  // of that page, for READ and READ IMAGE; else 0
  std::optional<Fault> fault{};
};

// A page of which the host has asked for at least one block.
struct ServedPage {
  unsigned number = 0;  // sides since the feeder was loaded
  Window window{};
  // Upright. In the bi-level modes it is sized so that the lines that travel fill whole bytes.
  PageDesign design{};
  unsigned quarterTurns = 0;  // clockwise, as it travels
  Compression compression = Compression::None;
};

// Decrypted.
struct Login {
  LoginKind kind{};
  bool group = false;
  std::string user{};
  std::string password{};
};

}  // namespace simulator
