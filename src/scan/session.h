// Scanning with one device: its capabilities, a job, and the job's pages block by block.
#pragma once

#include <cstdint>
#include <memory>

#include "scan/capabilities.h"
#include "scan/host_start.h"
#include "scan/image_block.h"
#include "scan/parameters.h"
#include "scan/status.h"

namespace KelvaneFramework::Common {
class ISCallback;
class SDevice;
}  // namespace KelvaneFramework::Common

namespace KelvaneFramework::QTRXSDK {

namespace Inner {
class QTRXSessionImpl;
}

struct QTRXSessionOptions {
  bool specialModel = false;  // disregard the additional features that the device lists
  bool readAgain = false;     // the COLOR_TO_ types pass over empty blocks within a page
};

enum class QTRXOutputType : uint32_t {
  COLOR_TO_BGR,  // decompressed, and colour as triplets in this order
  COLOR_TO_RGB,
  DECRYPTED_RAW_DATA,  // as the device made it
};

// One thread at a time uses a session. Between two pages the session may talk to the device from a
// thread of its own, and ask the callback from there; every operation first stops that thread.
//
//   closed --open--> opened --close, or the host stops a wait for the panel--> closed
class QTRXSession {
 public:
  // The device, which is open, the callback and the host-start object must outlive the session.
  // The callback is asked before each command and each long step; when it answers stop, the
  // operation ends with CANCEL. The options are copied. None of the pointers may be null.
  QTRXSession(Common::SDevice& device, Common::ISCallback* callback, IQTRXHostStart* hostStart,
              const QTRXSessionOptions* options);
  ~QTRXSession();  // closes

  // Asks the device, whether the session is opened or not. A failure leaves the record as it was.
  QTRXStatus getCapabilities(QTRXCapabilities* capabilities);

  // Reserves the device, logs in, waits for the panel if that is asked for, sets the window and
  // positions the first page. After a failure the device is released and the session is closed.
  QTRXStatus open(const QTRXScanParameters& parameters, QTRXActualParameters* actual);

  // Replaces `block` with the next block of the current page. That may be NULL_DATA, even when it
  // is the page's last.
  QTRXStatus getImageBlock(QTRXOutputType outputType, QTRXImageBlock* block);

  // Positions the next page. An empty feeder is SUCCESS without `hasNext`.
  QTRXStatus queryNextPage(bool& hasNext);

  bool isOpened() const;

  // Ends the job and releases the device. The session is closed afterwards whatever the status.
  QTRXStatus close();

 private:
  std::unique_ptr<Inner::QTRXSessionImpl> impl_;  // null if memory ran out
};

}  // namespace KelvaneFramework::QTRXSDK
