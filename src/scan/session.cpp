#include "scan/session.h"

#include "scan/session/session_impl.h"

namespace KelvaneFramework::QTRXSDK {

QTRXSession::QTRXSession(Common::SDevice& device, Common::ISCallback* callback,
                         IQTRXHostStart* hostStart, const QTRXSessionOptions* options)
    : impl_(new (std::nothrow) Inner::QTRXSessionImpl(device, callback, hostStart, *options)) {}

QTRXSession::~QTRXSession() = default;

QTRXStatus QTRXSession::getCapabilities(QTRXCapabilities* capabilities) {
  return impl_ ? impl_->getCapabilities(*capabilities) : QTRXStatus::UNKNOWN_ERROR;
}

QTRXStatus QTRXSession::open(const QTRXScanParameters& parameters, QTRXActualParameters* actual) {
  if (!impl_) return QTRXStatus::UNKNOWN_ERROR;
  return Inner::unlessOutOfMemory([&] { return impl_->open(parameters, *actual); });
}

QTRXStatus QTRXSession::getImageBlock(QTRXOutputType outputType, QTRXImageBlock* block) {
  return impl_ ? impl_->getImageBlock(outputType, *block) : QTRXStatus::UNKNOWN_ERROR;
}

QTRXStatus QTRXSession::queryNextPage(bool& hasNext) {
  hasNext = false;
  return impl_ ? impl_->queryNextPage(hasNext) : QTRXStatus::UNKNOWN_ERROR;
}

bool QTRXSession::isOpened() const { return impl_ && impl_->isOpened(); }

QTRXStatus QTRXSession::close() { return impl_ ? impl_->close() : QTRXStatus::UNKNOWN_ERROR; }

}  // namespace KelvaneFramework::QTRXSDK
