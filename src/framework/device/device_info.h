// Device descriptions: how a scanner is reached, and with which time limits it is driven.
#pragma once

#include <chrono>
#include <cstdint>

#include "framework/base/kf_string.h"
#include "framework/device/device_port.h"

namespace KelvaneFramework::Common {

struct SDeviceOpenParameters {
  // For one portion. Zero stands for a limit that grows with the portion's size.
  std::chrono::milliseconds writeTimeout{5000};
  std::chrono::milliseconds readTimeout{5000};
  std::chrono::milliseconds writeReadPause{0};
  // For a command together with its answer, even while bytes keep coming.
  std::chrono::milliseconds wholeTimeout{60000};
  std::chrono::milliseconds retryPause{1000};
  // Of a portion that has timed out.
  uint32_t retryCount = 2;
  uint32_t dataPortionSize = 65536;
};

class ISDeviceInfo {
 public:
  virtual ~ISDeviceInfo() = default;

  // A closed port with its own copy of the description, to be ended by its release(). Null when
  // memory runs out.
  virtual ISDevicePort* createPort() const = 0;
  virtual void destroyPort(ISDevicePort* port) const = 0;

  // The caller owns the copy. Null when memory runs out.
  virtual ISDeviceInfo* clone() const { return nullptr; }

  std::chrono::milliseconds connectTimeout{60000};
  SDeviceOpenParameters openParameters;

 protected:
  template <typename T, typename Info>
  static T* newOrNull(const Info& info) try {
    return new T(info);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
};

// A device that is known by two ids and a text.
class ISIdDeviceInfo : public ISDeviceInfo {
 public:
  ISIdDeviceInfo(uint16_t vendorId, uint16_t productId, const char* id)
      : vendorId_(vendorId), productId_(productId), id_(id) {}

  const TKFString& getId() const { return id_; }
  void setId(const TKFString& id) { id_ = id; }
  uint16_t getVendorId() const { return vendorId_; }
  void setVendorId(uint16_t vendorId) { vendorId_ = vendorId; }
  uint16_t getProductId() const { return productId_; }
  void setProductId(uint16_t productId) { productId_ = productId; }

 private:
  uint16_t vendorId_;
  uint16_t productId_;
  TKFString id_;
};

namespace DM {

// A USB scanner, reached through the maker's device-manager library.
class SDMDeviceInfo : public ISIdDeviceInfo {
 public:
  SDMDeviceInfo(uint16_t vendorId, uint16_t productId, const char* id, uint32_t deviceSelect,
                const TKFString& library)
      : ISIdDeviceInfo(vendorId, productId, id), select(deviceSelect), libraryName(library) {}

  ISDevicePort* createPort() const override;
  void destroyPort(ISDevicePort* port) const override { delete port; }
  ISDeviceInfo* clone() const override { return newOrNull<SDMDeviceInfo>(*this); }

  uint32_t select;
  std::chrono::milliseconds openDelay{0};
  std::chrono::milliseconds readPause{0};  // after a short read
  std::chrono::milliseconds writePause{0};
  TKFString libraryName;  // empty for the usual one
  uint8_t acquireFlags = 0x20;
};

}  // namespace DM

namespace Net {

// A scanner on the network. It names no transport, and so makes no port.
class SNetDeviceInfo : public ISDeviceInfo {
 public:
  explicit SNetDeviceInfo(const char* host) : address(host) {}

  ISDevicePort* createPort() const override { return nullptr; }
  void destroyPort(ISDevicePort*) const override {}
  ISDeviceInfo* clone() const override { return newOrNull<SNetDeviceInfo>(*this); }

  TKFString address;  // a name or a numeric address
  uint16_t port = 9400;
};

class STCPDeviceInfo : public SNetDeviceInfo {
 public:
  using SNetDeviceInfo::SNetDeviceInfo;

  ISDevicePort* createPort() const override;
  void destroyPort(ISDevicePort* made) const override { delete made; }
  ISDeviceInfo* clone() const override { return newOrNull<STCPDeviceInfo>(*this); }
};

}  // namespace Net
}  // namespace KelvaneFramework::Common
