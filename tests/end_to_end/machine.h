// The computer on which kfhost runs. The tests themselves, and the simulated scanner in them, are
// always Linux programs.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/shared_responder_port.h"
#include "support/system_settings.h"

namespace test {

using RegistryValues = InstalledKey::Values;

// Where the plug-in looks for a scanner unless a script names another key.
inline constexpr const char* kDriverKey = R"(Software\TKScan\Kelvane Omniscan Driver)";

RegistryValues networkScanner(const std::string& address);

// What is recorded or installed stays until the object goes.
class Machine {
 public:
  virtual ~Machine() = default;

  // There is one key at a time.
  virtual void record(const std::string& key, const RegistryValues& values) = 0;
  virtual void forgetKey() = 0;

  // Other tests may share the folder of profiles: the name must be one of this test's own.
  virtual void installProfile(const std::string& fileName, const std::string& contents) = 0;

  // What programs on this machine call one of our files.
  virtual std::string pathOf(const std::filesystem::path& file) const = 0;

  // The stand-in device manager lies apart from the plug-in, where kfhost is shown it unless told
  // not to be.
  void hideStandIns() { showsStandIns_ = false; }

  // `variables` are "NAME=value".
  virtual std::unique_ptr<ChildProcess> startKfhost(std::vector<std::string> arguments,
                                                    std::vector<std::string> variables) const = 0;

  // By how many levels its colour system may differ from Little CMS.
  virtual int colorTolerance() const = 0;

 protected:
  bool showsStandIns_ = true;

 private:
  SharedResponderPort responderPort_;
};

// With the build that the test program belongs to.
std::unique_ptr<Machine> linuxMachine();

// Each of the two test programs has its own.
std::unique_ptr<Machine> machineUnderTest();

}  // namespace test
