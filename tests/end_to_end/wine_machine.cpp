// The Windows build under Wine, in the prefix that scripts/test has started. All tests that run
// side by side share its registry and its folder of profiles.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <iomanip>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "machine.h"

namespace test {
namespace {

// Wine brings up a whole system for each program it runs, slowly while other suites run beside it.
constexpr WaitBound kWineWait = std::chrono::minutes(2);

std::filesystem::path pathIn(const char* variable) {
  const auto value = platform::environmentVariable(variable);
  if (!value) throw std::runtime_error(std::string(variable) + " is not set: use scripts/test");
  return *value;
}

std::string asRegFile(const std::string& key, const RegistryValues& values) {
  std::ostringstream text;
  // A test that was killed may have left the key behind.
  text << "REGEDIT4\n[-" << key << "]\n[" << key << "]\n";
  for (const auto& [name, value] : values) {
    text << std::quoted(name) << '=';
    if (const auto* words = std::get_if<std::string>(&value)) {
      text << std::quoted(*words) << '\n';
    } else {
      text << "dword:" << std::hex << std::get<uint32_t>(value) << '\n';
    }
  }
  return text.str();
}

class WineMachine final : public Machine {
 public:
  ~WineMachine() override {
    forgetKey();
    for (const auto& profile : profiles_) unlink(profile.c_str());
    close(driverKeyLock_);
  }

  void record(const std::string& key, const RegistryValues& values) override {
    if (key == kDriverKey) flock(driverKeyLock_, LOCK_EX);
    key_ = "HKEY_CURRENT_USER\\" + key;
    const TempFolder folder;
    writeFile(folder / "key.reg", asRegFile(key_, values));
    const Outcome outcome =
        run({"wine", "reg", "import", pathOf(folder / "key.reg")}, {}, kWineWait);
    if (outcome.status != 0) throw std::runtime_error("reg import: " + outcome.output);
  }

  void forgetKey() override {
    if (!key_.empty()) run({"wine", "reg", "delete", std::exchange(key_, ""), "/f"}, {}, kWineWait);
  }

  void installProfile(const std::string& fileName, const std::string& contents) override {
    profiles_.push_back(prefix_ / "drive_c/windows/system32/spool/drivers/color" / fileName);
    writeFile(profiles_.back(), contents);
  }

  std::string pathOf(const std::filesystem::path& file) const override {
    std::string path = "Z:" + file.string();
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
  }

  std::unique_ptr<ChildProcess> startKfhost(std::vector<std::string> arguments,
                                            std::vector<std::string> variables) const override {
    arguments.insert(arguments.begin(), {"wine", pathIn("KF_WINDOWS_BIN") / "kfhost.exe"});
    return std::make_unique<ChildProcess>(arguments, variables, kWineWait);
  }

  // It converts to an sRGB profile of its own.
  int colorTolerance() const override { return 2; }

 private:
  const std::filesystem::path prefix_ = pathIn("WINEPREFIX");
  // The tests that need the driver's own key take turns.
  const int driverKeyLock_ =
      open((prefix_ / "driver-key.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
  std::string key_;
  std::vector<std::filesystem::path> profiles_;
};

}  // namespace

std::unique_ptr<Machine> machineUnderTest() { return std::make_unique<WineMachine>(); }

}  // namespace test
