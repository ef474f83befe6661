#include "platform/registry.h"

#include <utility>

#include "ini_section.h"
#include "platform/environment.h"

namespace platform {
namespace {

constexpr const char* kMachineFile = "/etc/kf/registry.ini";

std::string userFile() {
  if (const auto chosen = environmentVariable("KF_REGISTRY")) return *chosen;
  const auto home = environmentVariable("HOME");
  return home ? *home + "/.config/kf/registry.ini" : "";
}

class IniKey : public RegistryKey {
 public:
  explicit IniKey(native::IniSection section) : section_(std::move(section)) {}

  std::optional<std::string> text(const char* name) const override { return section_.value(name); }

  std::optional<uint32_t> number(const char* name) const override {
    const std::string value = section_.value(name).value_or("");
    std::string_view rest = value;
    const auto parsed = native::takeNumber(rest);
    if (!parsed || !rest.empty() || !std::in_range<uint32_t>(*parsed)) return std::nullopt;
    return static_cast<uint32_t>(*parsed);
  }

 private:
  native::IniSection section_;
};

}  // namespace

std::unique_ptr<RegistryKey> RegistryKey::open(const std::string& path) {
  auto section = native::IniSection::read(userFile(), path);
  if (!section) section = native::IniSection::read(kMachineFile, path);
  return section ? std::make_unique<IniKey>(std::move(*section)) : nullptr;
}

}  // namespace platform
