// The framework's messages, which go to named log4cplus loggers. Any thread may log, and nothing
// here throws.
#pragma once

#include <cstdint>
#include <exception>
#include <span>

#include "framework/base/format.h"
#include "framework/base/kf_string.h"

// Logs a message in the format of format.h, as in
//   KF_LOG(kLogDevice, Trace, "DEVICE READ: remaining size = %d", size);
// The arguments are evaluated only when the level is enabled. The format must be a literal, so that
// outside text never becomes one.
#define KF_LOG(category, level, ...) KF_LOG_AS(__PRETTY_FUNCTION__, category, level, __VA_ARGS__)

// A line carries the name of the operation that its caller called. A function that logs on behalf
// of such an operation names it, as a qualified name, in `function`.
#define KF_LOG_AS(function, category, level, ...)                                              \
  do {                                                                                         \
    namespace logging = ::KelvaneFramework::Logger;                                            \
    const logging::SLoggerPtr kfLogger = logging::GetLogger(category);                         \
    if (!logging::IsEnabled(kfLogger, logging::Level::level)) break;                           \
    try {                                                                                      \
      logging::Write(kfLogger, logging::Level::level, __FILE__, function, __LINE__,            \
                     "" __VA_ARGS__);                                                          \
    } catch (const std::exception&) { /* An argument had no memory: the message is dropped. */ \
    }                                                                                          \
  } while (false)

namespace KelvaneFramework {

constexpr char kLogCommon[] = "KF_CMN";
constexpr char kLogSockets[] = "KF_NET_SDK";
constexpr char kLogHttp[] = "KF_HTTP_SDK";
constexpr char kLogDevice[] = "KF_CMN_DEVICE";
constexpr char kLogTcpPort[] = "KF_CMN_NET";
constexpr char kLogDeviceManager[] = "KF_CMN_DM";
constexpr char kLogScan[] = "KF_QTRX_SDK";
constexpr char kLogScanBlocks[] = "KF_QTRXSDK";
constexpr char kLogScanOpen[] = "QTRXSDK";
constexpr char kLogCrypto[] = "KF_CRAL_SDK";

// As in "3 bytes: 01 02 ff", with "..." after the first `maxShown` when there are more.
TKFString HexDump(std::span<const uint8_t> bytes, uint32_t maxShown);

namespace Logger {

// Any other value counts as Trace.
enum class Level { Trace, Debug, Info, Warn, Error, Fatal };

class SLoggerImpl;

// Owns nothing and stays valid until the process ends. Null when the logger could not be made.
using SLoggerPtr = const SLoggerImpl*;

SLoggerPtr GetLogger(const char* category);
bool IsEnabled(SLoggerPtr logger, Level level);

// Of `function`, which may be a whole signature, the qualified name is logged. The message is cut
// at 1023 characters.
void WriteList(SLoggerPtr logger, Level level, const char* file, const char* function, int line,
               const char* format, FormatArguments arguments);

template <typename... Args>
void Write(SLoggerPtr logger, Level level, const char* file, const char* function, int line,
           const char* format, const Args&... args) {
  WriteList(logger, level, file, function, line, format, MakeFormatArguments(args...));
}

// Replaces log4cplus's configuration by that of a properties file. Without the file nothing is
// logged.
void Configure(const TKFString& path);

}  // namespace Logger
}  // namespace KelvaneFramework
