// A job on the simulated scanner, through a real port. DEVICE_MANAGER names the stand-in library.
#pragma once

#include "framework/device/device.h"
#include "scan/fixtures.h"
#include "scan/session.h"
#include "simulator/scanner.h"

namespace KelvaneFramework::QTRXSDK {

enum class Road { Tcp, DeviceManager };

struct Connection {
  explicit Connection(const simulator::Scanner& scanner, Road road = Road::Tcp)
      : watchdog("a job on the simulated scanner to end", test::kLongestJob) {
    const char* address = scanner.address().c_str();
    EXPECT_EQ(road == Road::Tcp
                  ? device.open(Common::Net::STCPDeviceInfo(address))
                  : device.open(Common::DM::SDMDeviceInfo(1, 2, address, 0, DEVICE_MANAGER)),
              Common::SDevicePortStatus::SUCCESS);
    // Neither side is a multiple of a JPEG unit, and a page has three blocks.
    parameters = {.xResolution = 150,
                  .yResolution = 150,
                  .docSource = QTRXDocSource::ADF,
                  .areaWidth = {1, 35},
                  .areaHeight = {1, 95},
                  .timeoutProtocol = true,
                  .userId = "alice",
                  .password = "secret"};
  }

  // Leaves in `pages` those that were read whole.
  QTRXStatus scanAll() {
    QTRXStatus status = session.open(parameters, &actual);
    for (bool hasNext = true; status == QTRXStatus::SUCCESS && hasNext;) {
      status = scanPage();
      if (status == QTRXStatus::SUCCESS) status = session.queryNextPage(hasNext);
    }
    return status;
  }

  QTRXStatus scanPage() {
    test::Bytes page;
    for (QTRXImageBlock block; !block.isLastBlock();) {
      const QTRXStatus status = session.getImageBlock(QTRXOutputType::COLOR_TO_RGB, &block);
      if (status != QTRXStatus::SUCCESS) return status;
      page.insert(page.end(), block.getData(), block.getData() + block.getDataSize());
    }
    pages.push_back(page);
    return QTRXStatus::SUCCESS;
  }

  // On a clock that stands still, a wait for an answer that never comes would last for good.
  const test::Watchdog watchdog;
  Common::SDevice device;
  User user;
  QTRXContinueWaitHostStart hostStart;
  QTRXSessionOptions options;
  QTRXScanParameters parameters;
  QTRXActualParameters actual;
  std::vector<test::Bytes> pages;
  QTRXSession session{device, &user, &hostStart, &options};
};

}  // namespace KelvaneFramework::QTRXSDK
