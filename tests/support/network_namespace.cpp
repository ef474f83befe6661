/*
 * Puts the calling thread into a fresh network namespace with loopback up, and takes it back when
 * the object ends.
 */
#include "support/network_namespace.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <stdexcept>
#include <system_error>

#include "support/child_process.h"

namespace test {

NetworkNamespace::NetworkNamespace()
    : home_(open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC)) {
  // The old namespace is opened before unshare(), since afterwards the same path names the new
  // one.
  if (home_ < 0 || unshare(CLONE_NEWNET) != 0) {
    throw std::system_error(errno, std::generic_category(), "cannot make a network namespace");
  }
  ip("link set lo up");
}

NetworkNamespace::~NetworkNamespace() {
  // setns() moves only the calling thread, so destroy the object on the thread that made it.
  setns(home_, CLONE_NEWNET);
  close(home_);
}

void NetworkNamespace::ip(const std::string& arguments) const {
  const Outcome outcome = run({"ip", "-batch", "-"}, arguments + '\n');
  if (outcome.status != 0) throw std::runtime_error("ip " + arguments + ": " + outcome.output);
}

}  // namespace test
