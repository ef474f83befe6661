// A device-manager library that a test steers through the record that it exports.
#pragma once

#include <cstdint>

struct FakeDeviceManager {
  uint32_t openResult = 1;
  uint32_t closeResult = 1;
  uint32_t transferResult = 1;
  uint32_t bytesAtOnce = UINT32_MAX;

  uint8_t nextByte = 0;  // reads count upwards
  char calls[512] = {};
};
