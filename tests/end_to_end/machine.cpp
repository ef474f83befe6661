/*
 * Runs kfhost as a plain Linux child process, with one temporary folder in place of the system's
 * registry and its folder of profiles. The recorded key becomes an INI file there, and installed
 * profiles lie beside it. startKfhost tells the child of both through environment variables.
 */
#include "machine.h"

#include <sstream>

namespace test {
namespace {

class LinuxMachine : public Machine {
 public:
  void record(const std::string& key, const RegistryValues& values) override {
    std::ostringstream text;
    text << '[' << key << "]\n";
    for (const auto& [name, value] : values) {
      text << name << '=';
      // Numbers come out in decimal and strings as they are, without quotes or escapes: 1u gives
      // "ConnectionType=1".
      std::visit([&text](const auto& content) { text << content << '\n'; }, value);
    }
    writeFile(registryFile(), text.str());
  }

  // For a file that is not there, remove returns false instead of throwing, so this may be called
  // before any record.
  void forgetKey() override { std::filesystem::remove(registryFile()); }

  void installProfile(const std::string& fileName, const std::string& contents) override {
    writeFile(folder_ / fileName, contents);
  }

  std::string pathOf(const std::filesystem::path& file) const override { return file; }

  std::unique_ptr<ChildProcess> startKfhost(std::vector<std::string> arguments,
                                            std::vector<std::string> variables) const override {
    arguments.insert(arguments.begin(), KFHOST);
    // Before the test's own, which thus may name another.
    variables.insert(variables.begin(), "KF_REGISTRY=" + registryFile());
    // Unlike KF_REGISTRY, this follows the test's own variables.
    variables.push_back("KF_COLOR_DIR=" + folder_.path().string());
    if (showsStandIns_) variables.push_back("LD_LIBRARY_PATH=" STAND_INS);
    return std::make_unique<ChildProcess>(arguments, variables);
  }

  int colorTolerance() const override { return 0; }

 private:
  std::string registryFile() const { return folder_ / "registry.ini"; }

  const TempFolder folder_;
};

}  // namespace

RegistryValues networkScanner(const std::string& address) {
  return {{"MFG", "Kelvane"},
          {"SystemDeviceName", "Office scanner"},
          {"ProductName", "Kelvane Simulator"},
          {"ConnectionType", 1u},
          {"Address", address}};
}

std::unique_ptr<Machine> linuxMachine() { return std::make_unique<LinuxMachine>(); }

}  // namespace test
