// A flag that is shared by its name, and stays set until it is reset. It exists while anyone has it
// open.
#pragma once

#include <memory>
#include <string>

namespace platform {

// All members may be called from any thread, and set() from a signal handler too.
class NamedEvent {
 public:
  // Opens the event or makes it, not set. Null when neither is possible.
  static std::unique_ptr<NamedEvent> create(const std::string& name);

  // Null when there is no such event.
  static std::unique_ptr<NamedEvent> open(const std::string& name);

  virtual ~NamedEvent() = default;

  virtual void set() = 0;

  // Answers whether it was set. Of several threads of a process, only one is told so.
  virtual bool reset() = 0;
};

}  // namespace platform
