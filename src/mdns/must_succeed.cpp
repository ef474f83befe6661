#include "mdns/must_succeed.h"

#include <cstdio>
#include <cstdlib>

#include "mdns/log.h"

namespace mdns {

void mustSucceed(Status status, const char* file, int line) {
  if (status == StatusOk) return;
  logError("%s:%d: a call that cannot fail here answered %d", file, line, status);
#ifndef NDEBUG
  // The log may be silent, so the place goes where a test run shows it.
  std::fprintf(stderr, "%s:%d: a call that cannot fail here answered %d\n", file, line,
               int(status));
  std::abort();
#endif
}

}  // namespace mdns
