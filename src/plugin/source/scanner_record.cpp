#include "plugin/source/scanner_record.h"

#include <algorithm>

#include "platform/registry.h"

namespace plugin {
namespace {

using namespace KelvaneFramework::Common;

constexpr size_t kLongestListedText = 33;

}  // namespace

std::string ScannerConnection::mutexName() const {
  std::string name = "RVQ" + address + std::to_string(vendorId) + std::to_string(productId) + model;
  std::replace(name.begin(), name.end(), ':', '-');
  return name;
}

std::unique_ptr<ISDeviceInfo> ScannerConnection::describe() const {
  if (isNetwork) return std::make_unique<Net::STCPDeviceInfo>(address.c_str());
  return std::make_unique<DM::SDMDeviceInfo>(uint16_t(vendorId), uint16_t(productId), model.c_str(),
                                             deviceSelect, "");
}

std::optional<KFSourceRecord> GetSources(const std::string& keyPath) {
  const auto key = platform::RegistryKey::open(keyPath);
  if (!key) return std::nullopt;

  std::optional<std::string> name = key->text("SystemDeviceName");
  if (name && name->empty()) name = key->text("MDL");
  return KFSourceRecord{
      .name = name.value_or("").substr(0, kLongestListedText),
      .manufacturer = key->text("MFG").value_or("").substr(0, kLongestListedText)};
}

std::optional<ScannerConnection> readConnection(const std::string& keyPath) {
  const auto key = platform::RegistryKey::open(keyPath);
  if (!key) return std::nullopt;

  ScannerConnection connection = {.productName = key->text("ProductName").value_or("")};
  const std::optional<uint32_t> type = key->number("ConnectionType");
  if (!type) return connection;

  connection.isNetwork = *type > 0;
  if (connection.isNetwork) {
    connection.address = key->text("Address").value_or("");
  } else {
    connection.vendorId = key->number("VID").value_or(0);
    connection.productId = key->number("PID").value_or(0);
    connection.deviceSelect = key->number("DeviceSelect").value_or(0);
    connection.model = key->text("MDL").value_or("");
  }
  return connection;
}

}  // namespace plugin
