#pragma once

namespace smb {

// Where the client's messages go, in printf's notation. They are discarded.
inline void debugPrint(const char* /*format*/, const auto&... /*arguments*/) {}

}  // namespace smb
