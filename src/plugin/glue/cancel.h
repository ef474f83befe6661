// The event by which the host asks the plug-in to stop. A host need not have one.
#pragma once

#include <chrono>

namespace plugin {

// The longest that a scan goes without a look at the event.
inline constexpr auto kCancelPollInterval = std::chrono::milliseconds(10);

// Whether the host has asked since the last look. Looking resets the event, so exactly one caller
// learns of each cancel and must act on it. May be called from any thread.
[[nodiscard]] bool Canceled() noexcept;

void ResetCanceled() noexcept;

}  // namespace plugin
