#pragma once

#include <filesystem>
#include <memory>

#include "smb/support/smb_client.h"

namespace test {

// A real server, as run_samba sets it up: alice, with "Password", may use the share "scans".
//
// On Linux it is the test's own, on ports 445 and 139 of a network that the calling thread moves
// into, so declare it before SmbRunning. A program under Wine can start neither, and is given the
// servers that with_samba has started for it.
class Samba {
 public:
  enum class Signing { Optional, Mandatory };

  explicit Samba(Signing signing = Signing::Optional);
  ~Samba();

  const SmbAddress& address() const { return address_; }

  // The folder behind the share, which is empty at first.
  const std::filesystem::path& folder() const { return folder_; }

 private:
  struct Process;

  std::unique_ptr<Process> process_;
  SmbAddress address_;
  std::filesystem::path folder_;
};

}  // namespace test
