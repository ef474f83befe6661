#pragma once

#include <optional>
#include <vector>

#include "simulator/fault.h"
#include "simulator/record.h"

namespace simulator {

// The faults that are still to strike.
class FaultPlan {
 public:
  void add(Fault fault, const When& when);

  // The one that strikes `command`, which uses up one of its times.
  std::optional<Fault> take(const Command& command);

 private:
  struct Entry {
    Fault fault;
    When when;
  };
  std::vector<Entry> entries_;
};

// The reply that `fault` gives in place of carrying the command out, if it is of that kind.
std::optional<Bytes> refusalBy(const Fault& fault, Opcode opcode);

// What `fault` makes of a reply, if it is of that kind.
std::optional<Bytes> changeBy(const Fault& fault, const Bytes& reply);

}  // namespace simulator
