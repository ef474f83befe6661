// What can be made to go wrong, and when.
#pragma once

#include <climits>
#include <functional>
#include <optional>
#include <variant>

#include "simulator/wire.h"

namespace simulator {

namespace fault {

// The connection is closed after so many bytes of the reply.
struct Cut {
  size_t afterBytes = 0;
};

// The scanner falls silent after so many bytes of the reply, until the host closes the connection
// or Scanner::resume is called. It goes on recording requests.
struct Stall {
  size_t afterBytes = 0;
};

// Noise of the reply's length. No frame is valid then, but in a raw image block no host can notice
// it. It waits for a command that has a reply.
struct Garbage {};

// The command is carried out, and its reply then changed at will, in length too.
struct Edit {
  std::function<void(Bytes& reply)> change;
};

}  // namespace fault

// A State or a Status is answered in place of carrying the command out. READ IMAGE and TIMEOUT
// PROTOCOL have no room for one, so it waits for the next command that has.
using Fault = std::variant<State, Status, fault::Cut, fault::Stall, fault::Garbage, fault::Edit>;

// A fault strikes the first `times` commands that match all that is set here.
struct When {
  static constexpr unsigned kAlways = UINT_MAX;

  unsigned command = 0;  // Command::number is at least this
  std::optional<Opcode> opcode{};
  unsigned page = 0;   // Command::page
  unsigned block = 0;  // Command::block
  unsigned times = 1;
};

}  // namespace simulator
