#pragma once

#include <new>
#include <optional>

#include "scan/actual_params_calculator.h"
#include "scan/protocol/protocol.h"
#include "scan/session.h"
#include "scan/session/block_reader.h"
#include "scan/session/keep_alive.h"
#include "scan/session/login.h"

namespace KelvaneFramework::QTRXSDK::Inner {

// Runs an operation, and turns a lack of memory into UNKNOWN_ERROR.
QTRXStatus unlessOutOfMemory(const auto& operation) {
  try {
    return operation();
  } catch (const std::bad_alloc&) {
    return QTRXStatus::UNKNOWN_ERROR;
  }
}

// All that a QTRXSession is; scan/session.h describes the operations.
class QTRXSessionImpl {
 public:
  QTRXSessionImpl(Common::SDevice& device, Common::ISCallback* callback, IQTRXHostStart* hostStart,
                  const QTRXSessionOptions& options);
  ~QTRXSessionImpl() { static_cast<void>(close()); }  // nobody is left to tell

  QTRXStatus getCapabilities(QTRXCapabilities& capabilities);
  QTRXStatus open(const QTRXScanParameters& parameters, QTRXActualParameters& actual);
  QTRXStatus getImageBlock(QTRXOutputType outputType, QTRXImageBlock& block);
  QTRXStatus queryNextPage(bool& hasNext);
  bool isOpened() const { return reader_.has_value(); }
  QTRXStatus close();

 private:
  QTRXStatus inquire(QTRXCapabilities& capabilities);
  QTRXStatus inquire(InquiryWay way, QTRXCapabilities& capabilities);

  // Logs in with the user id and password of `asked`.
  QTRXStatus prepareScan(const QTRXScanParameters& asked, QTRXActualParameters& actual);
  QTRXStatus setExtendedWindow(const QTRXActualParamsCalculator& calculator);
  Window windowFor(const QTRXActualParamsCalculator& calculator) const;
  BlockFormat blockFormatFor(const QTRXSetWindowReply& reply) const;

  bool startsFromPanel() const;
  QTRXStatus checkStartFromScanner();
  bool hostGoesOn(std::chrono::milliseconds timeLeft, QTRXCheckStartEventRequest& request);

  bool keepsAlive() const;
  QTRXStatus closeScan();

  Common::ISCallback* const callback_;
  IQTRXHostStart* const hostStart_;
  const QTRXSessionOptions options_;
  QTRXProtocol protocol_;
  QTRXInquiryReply inquiry_;  // the latest

  // Of the last open.
  QTRXCapabilities capabilities_;
  QTRXScanParameters parameters_;  // without the user id and password

  Login login_{protocol_};
  std::optional<BlockReader> reader_;  // exists while the session is opened
  KeepAlive keepAlive_{protocol_};
};

}  // namespace KelvaneFramework::QTRXSDK::Inner
