#include "platform/local_time.h"

#include <windows.h>

#include <cstdint>

namespace platform {

LocalTime toLocalTime(WallTime time) {
  using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>;
  constexpr std::chrono::seconds kFrom1601To1970(11'644'473'600);
  const uint64_t ticks =
      (std::chrono::floor<Ticks>(time.time_since_epoch()) + kFrom1601To1970).count();
  const FILETIME fileTime = {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  SYSTEMTIME universal = {};
  SYSTEMTIME local = {};
  FileTimeToSystemTime(&fileTime, &universal);
  SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local);
  return {.year = local.wYear,
          .month = local.wMonth,
          .day = local.wDay,
          .hour = local.wHour,
          .minute = local.wMinute,
          .second = local.wSecond,
          .millisecond = local.wMilliseconds};
}

}  // namespace platform
