#include "platform/registry.h"

#include <windows.h>

#include <cstring>
#include <type_traits>

namespace platform {
namespace {

struct KeyCloser {
  void operator()(HKEY key) const { RegCloseKey(key); }
};
using Key = std::unique_ptr<std::remove_pointer_t<HKEY>, KeyCloser>;

class SystemKey : public RegistryKey {
 public:
  explicit SystemKey(Key key) : key_(std::move(key)) {}

  std::optional<std::string> text(const char* name) const override {
    DWORD size = 0;
    if (!query(name, nullptr, size)) return std::nullopt;
    std::string value(size, '\0');
    if (size > 0 && !query(name, value.data(), size)) return std::nullopt;
    value.resize(std::strlen(value.c_str()));
    return value;
  }

  std::optional<uint32_t> number(const char* name) const override {
    uint32_t value = 0;
    DWORD size = sizeof value;
    DWORD type = REG_NONE;
    if (!query(name, &value, size, &type) || size != sizeof value) return std::nullopt;
    // A text of three letters has four bytes too.
    if (type == REG_SZ || type == REG_EXPAND_SZ) return std::nullopt;
    return value;
  }

 private:
  bool query(const char* name, void* value, DWORD& size, DWORD* type = nullptr) const {
    return RegQueryValueExA(key_.get(), name, nullptr, type, static_cast<BYTE*>(value), &size) ==
           ERROR_SUCCESS;
  }

  const Key key_;
};

}  // namespace

std::unique_ptr<RegistryKey> RegistryKey::open(const std::string& path) {
  for (const HKEY hive : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(hive, path.c_str(), 0, KEY_QUERY_VALUE, &key) == ERROR_SUCCESS) {
      return std::make_unique<SystemKey>(Key(key));
    }
  }
  return nullptr;
}

}  // namespace platform
