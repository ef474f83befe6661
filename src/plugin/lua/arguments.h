#pragma once

#include <array>
#include <cstdint>
#include <optional>

struct lua_State;

namespace plugin {

// Reads a call's arguments from the last one backwards. Each read takes the next argument only if
// it has the type asked for, so any may be left out while the others keep their order. As always in
// Lua, a number passes for a text, and a text that spells a number for that number.
//
// Any read may raise a Lua error, which runs no destructors: read all arguments first.
class Arguments {
 public:
  explicit Arguments(lua_State* L);

  std::optional<double> number();
  std::optional<bool> boolean();

  // Cut towards zero, and held to the range in which Lua's numbers are exact. NaN is the lowest.
  std::optional<int64_t> integer();

  // Likewise, but anything else raises an argument error.
  int64_t requiredInteger();

  // Valid until the function returns. Null when there is none. A function reads four at most.
  const char* text();

  // The first four values of a table, as Lua walks it. None for a shorter table, too. A value that
  // is no number raises an argument error.
  std::optional<std::array<double, 4>> fourNumbers();

 private:
  lua_State* const L_;
  int next_;                                         // 0 when all are taken
  std::array<std::array<char, 32>, 4> digits_ = {};  // of the numbers that were read as texts
  size_t digitsUsed_ = 0;
};

}  // namespace plugin
