// A network of the test's own. Linux only.
#pragma once

#include <string>

namespace test {

// Moves the calling thread, and the threads and programs that it starts from now on, into a new
// network that has only loopback. Throws when it cannot. A user other than root can do so only
// under `unshare --map-root-user`, as scripts/test arranges.
class NetworkNamespace {
 public:
  NetworkNamespace();
  NetworkNamespace(const NetworkNamespace&) = delete;
  NetworkNamespace& operator=(const NetworkNamespace&) = delete;
  ~NetworkNamespace();

  // Runs `ip` with these arguments, as in "link add one type veth peer name two".
  void ip(const std::string& arguments) const;

 private:
  int home_;
};

}  // namespace test
