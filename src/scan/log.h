#pragma once

#include "framework/log/logger.h"

// KF_LOG under the name that nearly all of the scan kit's messages have.
#define KF_SCAN_LOG(level, ...) KF_LOG(::KelvaneFramework::kLogScan, level, __VA_ARGS__)
