#include "framework/net/net_status.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/winsock_errors.h"

namespace KelvaneFramework::NetSDK {
namespace {

using enum SNetStatus;

// The Windows build's statuses, which every build can check.
TEST(NetStatus, OfEachWindowsSocketsError) {
  const std::pair<std::vector<int>, SNetStatus> kCases[] = {
      {{10014, 10022, 10040, 10056}, Misuse},
      {{10042, 10043, 10044, 10045, 10047}, NotSupported},
      {{10048, 10049}, AddressError},
      {{10051, 10052, 10053, 10054, 10057, 10058, 10061, 10064, 10065}, ConnectionError},
      {{10060}, Timeout},
      {{10036, 10037, 10013, 10050, 10055, 10101, 11002, -1}, OtherError},
  };
  for (const auto& [codes, expected] : kCases) {
    for (const int code : codes) {
      EXPECT_EQ(ToNetStatus(platform::winsockFailure(code)), expected) << code;
    }
  }
}

// Only "would block" tells that a connect is under way; a connect waits for nothing else.
TEST(NetStatus, OnlyWouldBlockMeansInProgress) {
  EXPECT_EQ(platform::winsockFailure(10035).error, platform::NetError::WouldBlock);
  EXPECT_NE(platform::winsockFailure(10036).error, platform::NetError::WouldBlock);
  EXPECT_EQ(platform::winsockFailure(10036).error, platform::NetError::Other);
}

}  // namespace
}  // namespace KelvaneFramework::NetSDK
