#include "plugin/glue/cancel.h"

#include <new>
#include <string>

#include "platform/named_event.h"
#include "platform/process.h"
#include "plugin/glue/output.h"

namespace plugin {
namespace {

constexpr char kEventNamePrefix[] = "Local\\PIXMOT_CANCELED_EVENT_";

// Answers whether it was set.
bool resetEvent() noexcept {
  try {
    const auto event =
        platform::NamedEvent::open(kEventNamePrefix + std::to_string(platform::processId()));
    return event && event->reset();
  } catch (const std::bad_alloc&) {
    return false;  // it stays set for the next look
  }
}

}  // namespace

bool Canceled() noexcept {
  if (!resetEvent()) return false;
  PLUGIN_LOG(Debug, "Canceled() :%s%u", kEventNamePrefix, platform::processId());
  return true;
}

void ResetCanceled() noexcept { resetEvent(); }

}  // namespace plugin
