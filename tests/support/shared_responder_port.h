#pragma once

#include "platform/socket.h"

namespace test {

// A responder that starts finds out whether UDP port 5353 is free by holding it alone for an
// instant. Another that starts just then writes "bind: ..." to standard error and goes without an
// interface. While this object shares the port nobody can hold it alone, so a test that would
// notice either makes one first, unless it has a network of its own.
class SharedResponderPort {
 public:
  // Throws when some program keeps the port to itself.
  SharedResponderPort();
  ~SharedResponderPort();

 private:
  platform::Socket socket_;
};

}  // namespace test
