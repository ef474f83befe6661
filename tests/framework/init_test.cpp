#include "framework/init.h"

// The library's configuration must come before its other headers.
#include <net-snmp/net-snmp-config.h>
//
#include <gmock/gmock.h>
#include <net-snmp/net-snmp-includes.h>

#include <string>
#include <utility>

#include "crypto/interface.h"
#include "framework/http/http_service.h"
#include "framework/log_capture.h"

namespace KelvaneFramework {
namespace {

// The real table with steps that only record themselves: "+3" is the start of the third.
class Init : public ::testing::Test {
 protected:
  Init() {
    calls.clear();
    failing = 0;
  }

  template <size_t... Id>
  static SInit::Services recordingServices(std::index_sequence<Id...>) {
    return {{{SInit::realServices()[Id].name,
              [] {
                calls += {'+', '1' + Id};
                return failing != Id + 1;
              },
              [] {
                calls += {'-', '1' + Id};
              }}...}};
  }

  static inline std::string calls;
  static inline size_t failing;
  SInit init_{recordingServices(std::make_index_sequence<SInit::kServiceCount>())};
};

TEST_F(Init, FirstUserStartsAndLastStopsWithHttpBeforeFtp) {
  init_.DoUninitialize();
  ASSERT_TRUE(init_.acquire() && init_.acquire());
  init_.release();
  EXPECT_EQ(std::exchange(calls, ""), "+1+2+3+4+5+6+7+8+9");
  init_.release();
  init_.release();
  EXPECT_EQ(calls, "-9-8-6-7-5-4-3-2-1");
}

TEST_F(Init, EachFailingStepIsLoggedAndRollsBackThoseBeforeIt) {
  const std::string kStarts = "+1+2+3+4+5+6+7+8+9";
  const std::string kStops = "-8-7-6-5-4-3-2-1";
  const char* const kNames[] = {"CrAL system", "XML system", "socket system", "SNMP2", "usb",
                                "http",        "ftp",        "smb",           "mDNS"};
  for (failing = 1; failing <= SInit::kServiceCount; ++failing) {
    const test::LogCapture log;
    EXPECT_FALSE(init_.acquire());
    EXPECT_EQ(std::exchange(calls, ""),
              kStarts.substr(0, 2 * failing) + kStops.substr(kStops.size() - 2 * (failing - 1)));
    const std::string mark = failing == 1 ? "" : "[ERROR] ";
    EXPECT_THAT(log.messages(),
                ::testing::ElementsAre(
                    "-------KelvaneFramework v1.30.118.3-------",
                    mark + "SInit::DoInitialize: unable to initialize " + kNames[failing - 1]));
    EXPECT_EQ(log.lines().back().level, failing == 1 ? 40000 : 0);
  }
}

// The SNMP library knows the user that the start adds to it until its shutdown.
bool snmpStarted() { return usm_get_userList() != nullptr; }

TEST(RealServices, StartAgainAfterAStopAndHoldTheResolverMeanwhile) {
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(SInit::instance().acquire());
    EXPECT_TRUE(HttpSDK::globalProxyResolver());
    EXPECT_EQ(crypto::C_Initialize(), crypto::Result::AlreadyInitialized);
    EXPECT_TRUE(snmpStarted()) << "round " << round;
    SInit::instance().release();
    EXPECT_FALSE(HttpSDK::globalProxyResolver());
    EXPECT_FALSE(snmpStarted());
  }
}

}  // namespace
}  // namespace KelvaneFramework
