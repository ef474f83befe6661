#pragma once

#include "platform/clock.h"

namespace platform {

// What a calendar and a clock on the wall show. Months and days count from 1.
struct LocalTime {
  unsigned year = 0;
  unsigned month = 0;
  unsigned day = 0;
  unsigned hour = 0;
  unsigned minute = 0;
  unsigned second = 0;
  unsigned millisecond = 0;
};

LocalTime toLocalTime(WallTime time);

}  // namespace platform
