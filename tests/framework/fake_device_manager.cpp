#include "fake_device_manager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#define EXPORTED extern "C" __declspec(dllexport)
#else
#define EXPORTED extern "C" __attribute__((visibility("default")))
#endif

namespace {

FakeDeviceManager fake;

uint32_t record(uint32_t result, const char* format, auto... args) {
  const size_t used = std::strlen(fake.calls);
  std::snprintf(fake.calls + used, sizeof fake.calls - used, format, args...);
  return result;
}

}  // namespace

EXPORTED FakeDeviceManager* Controls() { return &fake; }

EXPORTED uint32_t PortAcquire(uint8_t flags) { return record(1, "acquire(%x) ", flags); }
EXPORTED uint32_t PortRelease(uint8_t flags) { return record(1, "release(%x) ", flags); }
EXPORTED uint32_t SetDeviceTimeout(uint32_t time) { return record(1, "timeout(%u) ", time); }
EXPORTED uint32_t DeviceClose(uint32_t port) {
  return record(fake.closeResult, "close(%u) ", port);
}

EXPORTED uint32_t DeviceOpen(uint32_t select, uint32_t port, uint16_t vendor, uint16_t product,
                             const char* id) {
  return record(fake.openResult, "open(%u,%u,%x,%x,%s) ", select, port, vendor, product, id);
}

EXPORTED uint32_t DeviceWrite(const void*, uint32_t size, uint32_t* done) {
  *done = std::min(size, fake.bytesAtOnce);
  return record(fake.transferResult, "write(%u) ", size);
}

EXPORTED uint32_t DeviceRead(void* buffer, uint32_t size, uint32_t* done) {
  *done = std::min(size, fake.bytesAtOnce);
  std::generate_n(static_cast<uint8_t*>(buffer), *done, [] { return fake.nextByte++; });
  return record(fake.transferResult, "read(%u) ", size);
}
