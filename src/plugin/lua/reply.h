// What a function of the Lua table answers. It is made up without touching Lua, whose errors would
// jump over destructors, and then handed over in one protected step.
#pragma once

#include <array>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "plugin/glue/callbacks.h"
#include "plugin/page/bitmap.h"

namespace plugin {

// The name of the metatable of DSM handles in Lua's registry.
inline constexpr char kHandleType[] = "kf";

struct Nil {};
struct NewHandle {};

struct Value {
  using List = std::vector<Value>;  // an array

  template <typename Items>
  static List listOf(Items items) {
    List list;
    for (auto& item : items) list.push_back({std::move(item)});
    return list;
  }

  template <typename... Items>
  static List tupleOf(Items... items) {
    List list;
    (list.push_back({std::move(items)}), ...);
    return list;
  }

  std::variant<Nil, bool, int, double, std::string, List, Bitmap, NewHandle> held;
};

struct Reply {
  template <typename... Results>
  explicit Reply(Status ending, Results... values)
      : status(ending), results{Value{std::move(values)}...}, resultCount(sizeof...(values)) {}

  // The status is sent with this message.
  Reply saying(const char* text) && {
    message = text;
    return std::move(*this);
  }

  Status status;
  const char* message = nullptr;
  std::array<Value, 2> results;
  int resultCount;
};

// Pushes the results, after which their bitmaps are Lua's. False, with Lua's error on the stack
// instead, when Lua has no memory for them.
bool pushResults(lua_State* L, Reply& reply) noexcept;

}  // namespace plugin
