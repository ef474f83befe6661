#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>

#include "simulator/network.h"
#include "simulator/settings.h"

namespace bench {

enum class Blocks { Jpeg, Raw, RawEncrypted };

// A scanner whose feeder never runs empty. Its few different pages are coded when they are first
// asked for, and from then on it never makes the host wait, unless it is given a pace. It takes no
// page count, so one session, with its key, can serve job after job.
simulator::Settings endlessScanner(Blocks blocks, unsigned distinctPages,
                                   std::chrono::milliseconds pageTime = {});

// A simulated scanner in a process of its own, so that its memory, descriptors and threads are not
// taken for the plug-in's. To be made before this process has a second thread.
class ScannerProcess {
 public:
  enum class Feeding { AtOnce, OnRequest };

  explicit ScannerProcess(const simulator::Settings& settings, Feeding feeding = Feeding::AtOnce);
  ScannerProcess(const ScannerProcess&) = delete;
  ScannerProcess& operator=(const ScannerProcess&) = delete;
  ~ScannerProcess();

  const std::string& address() const { return address_; }

  // For Feeding::OnRequest: lets one more page begin.
  void feedSheet() const;

 private:
  pid_t pid_ = -1;
  std::optional<simulator::Descriptor> channel_;  // its address comes this way, and requests go
  std::string address_;
};

}  // namespace bench
