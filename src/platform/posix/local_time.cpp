#include "platform/local_time.h"

#include <ctime>

namespace platform {

LocalTime toLocalTime(WallTime time) {
  constexpr int kFirstYear = 1900;
  const auto whole = std::chrono::floor<std::chrono::seconds>(time);
  const std::time_t seconds = whole.time_since_epoch().count();
  std::tm local = {};
  localtime_r(&seconds, &local);
  return {.year = static_cast<unsigned>(local.tm_year + kFirstYear),
          .month = static_cast<unsigned>(local.tm_mon + 1),
          .day = static_cast<unsigned>(local.tm_mday),
          .hour = static_cast<unsigned>(local.tm_hour),
          .minute = static_cast<unsigned>(local.tm_min),
          .second = static_cast<unsigned>(local.tm_sec),
          .millisecond = static_cast<unsigned>((time - whole) / std::chrono::milliseconds(1))};
}

}  // namespace platform
