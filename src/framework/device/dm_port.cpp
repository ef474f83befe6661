#include "framework/device/dm_port.h"

#include "framework/base/thread.h"
#include "framework/log/logger.h"

namespace KelvaneFramework::Common::DM {
namespace {

using std::chrono::milliseconds;
using enum SDevicePortStatus;

constexpr char kLibrary[] = "qvdevm";
constexpr uint32_t kUsbPort = 4;
constexpr uint32_t kNoSelect = 0xFFFFFFFF;
constexpr uint32_t kDefaultSelect = 4;
constexpr uint32_t kStillPending = 997;
constexpr uint32_t kPacketSize = 1024;
constexpr size_t kLongRead = 4096;
constexpr char kOpen[] = "KelvaneFramework::Common::DM::SDMDevicePort::open";
constexpr char kClose[] = "KelvaneFramework::Common::DM::SDMDevicePort::close";

// While one port of the process holds the library's device.
bool dmPortInUse KF_GUARDED_BY(portLock()) = false;

SDevicePortStatus transferStatus(uint32_t result, uint32_t done, size_t size) {
  if (done > size) return CORRUPTED;
  if (result != 0 && (done > 0 || size == 0)) return SUCCESS;
  return result == kStillPending ? TIMEOUT : CORRUPTED;
}

}  // namespace

SDMDevicePort::SDMDevicePort(const SDMDeviceInfo& info) : info_(info) { loadDM(); }

SDMDevicePort::~SDMDevicePort() {
  const SLock lock(portLock());
  // Nobody else could ever free the port that the library has refused to give up.
  if (!closeHeld()) dmPortInUse = false;
}

bool SDMDevicePort::release() {
  const bool closed = close();
  info_.destroyPort(this);
  return closed;
}

SDevicePortStatus SDMDevicePort::open() {
  const SLock lock(portLock());
  if (isOpen()) {
    KF_LOG(kLogDeviceManager, Trace, "SUCCESS: SDMDevicePort::open (is already opened)");
    return SUCCESS;
  }
  if (dmPortInUse && !holdsPort()) {
    KF_LOG(kLogDeviceManager, Trace, "ERROR: SDMDevicePort::open (port already used)");
    return MISUSE;
  }
  if (!library_.isLoaded()) {
    KF_LOG(kLogDeviceManager, Trace, "ERROR: SDMDevicePort::open (wrong module handle)");
    return UNKNOWN;
  }
  if (!acquired_) acquirePort();
  if (acquired_ && !opened_) openDevice();
  dmPortInUse = holdsPort();
  return isOpen() ? SUCCESS : UNKNOWN;
}

bool SDMDevicePort::close() {
  const SLock lock(portLock());
  return closeHeld();
}

bool SDMDevicePort::closeHeld() {
  if (!library_.isLoaded()) {
    KF_LOG_AS(kClose, kLogDeviceManager, Trace,
              "SUCCESS: SDMDevicePort::close (module handle is null)");
  }
  if (!holdsPort()) return true;
  if (opened_) closeDevice();
  if (acquired_) releasePort();
  dmPortInUse = holdsPort();
  return !holdsPort();
}

SDevicePortStatus SDMDevicePort::write(std::span<const uint8_t> bytes, uint32_t& done,
                                       milliseconds timeout) {
  KF_LOG(kLogDeviceManager, Trace, "SDMDevicePort::write buffer: %ts...",
         HexDump(bytes, kTrafficBytesShown).c_str());
  if (!isOpen()) {
    KF_LOG(kLogDeviceManager, Trace, "ERROR: SDMDevicePort::write (is not opened)");
    return MISUSE;
  }
  done = 0;
  setTimeout(timeout);
  const uint32_t result = dm_.DeviceWrite(bytes.data(), uint32_t(bytes.size()), &done);
  const SDevicePortStatus status = transferStatus(result, done, bytes.size());
  if (status == SUCCESS) {
    KF_LOG(kLogDeviceManager, Trace, "SUCCESS: SDMDevicePort::write");
  } else {
    KF_LOG(kLogDeviceManager, Trace, "ERROR: SDMDevicePort::write (error %u)", result);
  }
  SThread::sleep(info_.writePause);
  return status;
}

SDevicePortStatus SDMDevicePort::read(std::span<uint8_t> buffer, uint32_t& done,
                                      milliseconds timeout) {
  if (!isOpen()) {
    KF_LOG(kLogDeviceManager, Trace, "ERROR: SDMDevicePort::read (is not opened)");
    return MISUSE;
  }
  done = 0;
  setTimeout(timeout);
  const uint32_t result = dm_.DeviceRead(buffer.data(), uint32_t(buffer.size()), &done);
  const SDevicePortStatus status = transferStatus(result, done, buffer.size());
  if (status == SUCCESS) {
    KF_LOG(kLogDeviceManager, Trace, "SDMDevicePort::read buffer: %ts...",
           HexDump(buffer.first(done), kTrafficBytesShown).c_str());
    KF_LOG(kLogDeviceManager, Trace, "SUCCESS: SDMDevicePort::read");
  } else {
    KF_LOG(kLogDeviceManager, Trace, "ERROR: SDMDevicePort::read (error %u)", result);
  }
  if (buffer.size() < kLongRead) SThread::sleep(info_.readPause);
  return status;
}

SDevicePortStatus SDMDevicePort::requestOnEndpointZero(const SControlRequest&, std::span<uint8_t>,
                                                       uint32_t&, milliseconds) {
  KF_LOG(kLogDeviceManager, Trace, "NOT SUPPORTED: SDMDevicePort::requestOnEndpointZero");
  return NOT_SUPPORTED;
}

void SDMDevicePort::loadDM() {
  const std::string name = info_.libraryName.empty() ? platform::SharedLibrary::fileName(kLibrary)
                                                     : info_.libraryName.c_str();
  if (!library_.load(name.c_str())) {
    KF_LOG(kLogDeviceManager, Trace, "ERROR: SDMDevicePort::loadDM (can't load '%ts')",
           name.c_str());
    return;
  }
  const bool complete = library_.find("DeviceOpen", dm_.DeviceOpen) &&
                        library_.find("DeviceClose", dm_.DeviceClose) &&
                        library_.find("DeviceRead", dm_.DeviceRead) &&
                        library_.find("DeviceWrite", dm_.DeviceWrite) &&
                        library_.find("SetDeviceTimeout", dm_.SetDeviceTimeout) &&
                        library_.find("PortAcquire", dm_.PortAcquire) &&
                        library_.find("PortRelease", dm_.PortRelease);
  if (!complete) {
    KF_LOG(kLogDeviceManager, Trace,
           "ERROR: SDMDevicePort::loadDM (can't load DM functions from '%ts')", name.c_str());
    library_.unload();
  }
}

void SDMDevicePort::acquirePort() {
  acquired_ = dm_.PortAcquire(info_.acquireFlags) != 0;
  const uint32_t error = platform::lastLibraryError();
  if (acquired_) {
    KF_LOG_AS(kOpen, kLogDeviceManager, Trace,
              "SUCCESS: SDMDevicePort::open (acquire port with flags %#x)", info_.acquireFlags);
  } else {
    KF_LOG_AS(kOpen, kLogDeviceManager, Error,
              "ERROR: SDMDevicePort::open (can't acquire port with flags %#x, error %u)",
              info_.acquireFlags, error);
  }
}

void SDMDevicePort::openDevice() {
  const uint32_t select = info_.select == kNoSelect ? kDefaultSelect : info_.select;
  const uint16_t vendor = info_.getVendorId();
  const uint16_t product = info_.getProductId();
  const char* const id = info_.getId().c_str();

  SThread::sleep(info_.openDelay);
  opened_ = dm_.DeviceOpen(select, kUsbPort, vendor, product, id) != 0;
  const uint32_t error = platform::lastLibraryError();
  if (opened_) {
    KF_LOG_AS(kOpen, kLogDeviceManager, Trace,
              "SUCCESS: SDMDevicePort::open (select:%d, port:%d, PID:%04X, VID:%04X, '%ts')",
              select, kUsbPort, product, vendor, id);
  } else {
    KF_LOG_AS(
        kOpen, kLogDeviceManager, Trace,
        "ERROR: SDMDevicePort::open (select:%d, port:%d, PID:%04X, VID:%04X, '%ts'), error %u",
        select, kUsbPort, product, vendor, id, error);
  }
}

void SDMDevicePort::closeDevice() {
  opened_ = dm_.DeviceClose(kUsbPort) == 0;
  const uint32_t error = platform::lastLibraryError();
  if (opened_) {
    KF_LOG_AS(kClose, kLogDeviceManager, Trace,
              "ERROR: SDMDevicePort::close (port closing error %u)", error);
  } else {
    KF_LOG_AS(kClose, kLogDeviceManager, Trace, "SUCCESS: SDMDevicePort::close (port closing)");
  }
}

void SDMDevicePort::releasePort() {
  acquired_ = dm_.PortRelease(info_.acquireFlags) == 0;
  const uint32_t error = platform::lastLibraryError();
  if (acquired_) {
    KF_LOG_AS(kClose, kLogDeviceManager, Trace,
              "ERROR: SDMDevicePort::close (port releasing error %u)", error);
  } else {
    KF_LOG_AS(kClose, kLogDeviceManager, Trace, "SUCCESS: SDMDevicePort::close (port releasing)");
  }
}

void SDMDevicePort::setTimeout(milliseconds timeout) {
  if (std::exchange(libraryTimeout_, timeout) != timeout) {
    dm_.SetDeviceTimeout(uint32_t(timeout.count()));
  }
}

SPacketBasedDMDevicePort::SPacketBasedDMDevicePort(const SDMDeviceInfo& info)
    : info_(info), port_(info) {
  setInnerPort(&port_);
  setPacketSize(kPacketSize);
}

bool SPacketBasedDMDevicePort::release() {
  const bool closed = close();
  info_.destroyPort(this);
  return closed;
}

}  // namespace KelvaneFramework::Common::DM
