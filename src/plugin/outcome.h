#pragma once

namespace plugin {

// How the opening of a source or a transfer ended. Scripts see these numbers.
enum class [[nodiscard]] Outcome{Failed = -1, Done = 0, Cancelled = 1};

}  // namespace plugin
