// The scanner that the maker's scan driver has recorded under a registry key.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "framework/device/device_info.h"

namespace plugin {

// As a script lists it. The texts have at most 33 characters.
struct KFSourceRecord {
  uint32_t id = 1;
  std::string name;
  std::string manufacturer;
};

// How it is reached. A value that the key lacks, or that is not for its connection, is empty or 0.
struct ScannerConnection {
  // Of the mutex by which processes take turns at this scanner.
  std::string mutexName() const;
  std::unique_ptr<KelvaneFramework::Common::ISDeviceInfo> describe() const;

  std::string productName;
  bool isNetwork = false;
  std::string address;
  uint32_t vendorId = 0;
  uint32_t productId = 0;
  uint32_t deviceSelect = 0;
  std::string model;
};

// Each answers none when neither the user nor the machine has the key.
std::optional<KFSourceRecord> GetSources(const std::string& keyPath);
std::optional<ScannerConnection> readConnection(const std::string& keyPath);

}  // namespace plugin
