#include "mdns/must_succeed.h"

#include <cstdio>
#include <cstdlib>

#include "mdns/log.h"

namespace mdns {

void mustSucceed(Status status, const char* file, int line) {
  if (status == StatusOk) return;
  logError("mustSucceed: %d from a call that cannot fail, at %s:%d", status, file, line);
#ifndef NDEBUG
  // The log may be silent, so the place goes where a test run shows it.
  std::fprintf(stderr, "%s:%d: %d from a call that cannot fail\n", file, line, int(status));
  std::abort();
#endif
}

}  // namespace mdns
