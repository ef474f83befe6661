#include "plugin/source/data_manager.h"

#include <algorithm>
#include <utility>

#include "framework/init.h"
#include "framework/log/logger.h"
#include "plugin/glue/cancel.h"
#include "plugin/glue/cancel_watcher.h"
#include "plugin/glue/error_keys.h"
#include "plugin/glue/failures.h"
#include "primitives/scope_exit.h"

namespace plugin {
namespace {

// It lists features that it does not have, and lengths that are not its own.
constexpr char kSpecialModel[] = "Kelvane QMF-410x Series";

// True, after its error key, when `busy`.
bool refusesAsBusy(bool busy) {
  if (busy) ErrorOutput(error_key::kKfBusy);
  return busy;
}

}  // namespace

void CKFDataMngr::Initialize(std::string applicationPath) {
  std::replace(applicationPath.begin(), applicationPath.end(), '\\', '/');
  KelvaneFramework::Logger::Configure((applicationPath + "/Debug.cfg").c_str());
  m_frameworkStarted = KelvaneFramework::SInit::instance().acquire();
}

void CKFDataMngr::Uninitialize() noexcept {
  CloseSource();
  m_deviceOpener.joinAll();
  if (m_frameworkStarted) KelvaneFramework::SInit::instance().release();
}

bool CKFDataMngr::refusesWhileScanning() const { return refusesAsBusy(m_scanning); }

Outcome CKFDataMngr::OpenSource(const std::string& productName,
                                std::unique_ptr<const DeviceOpener::DeviceInfo> device) {
  ResetCanceled();
  CloseSource();
  m_productName = productName;
  m_cmsAvailable = imaging::ImageCMS::GetProfilePath(productName);
  m_settings.m_scanParameters.cmsIntent =
      m_cmsAvailable ? QTRXCmsIntent::_RELATIVE : QTRXCmsIntent::DISABLED;
  m_settings.m_scanParameters.timeoutProtocol = true;

  Outcome outcome = m_deviceOpener.open(std::move(device), m_device);
  if (outcome != Outcome::Done) return outcome;

  primitives::ScopeExit closeAgain([this] { CloseSource(); });
  m_callback.clear();
  const QTRXSessionOptions options = {.specialModel = isSpecialModel(), .readAgain = true};
  m_session = std::make_unique<QTRXSession>(*m_device, &m_callback, &m_hostStart, &options);
  outcome = settle(m_session->getCapabilities(&m_capabilities));
  if (outcome == Outcome::Done) closeAgain.dismiss();
  return outcome;
}

void CKFDataMngr::CloseSource() noexcept {
  releasePipeline();
  m_settings.clearLogin();
  // The device goes with the source, whatever the scanner answers.
  if (m_session) static_cast<void>(closeSession());
  m_session = nullptr;
  m_device = nullptr;
}

void CKFDataMngr::refreshCapabilities() {
  releaseFinishedJob();
  // A failed query leaves the capabilities as they were read before.
  if (!isSessionInUse()) static_cast<void>(m_session->getCapabilities(&m_capabilities));
}

bool CKFDataMngr::isSpecialModel() const { return m_productName == kSpecialModel; }

bool CKFDataMngr::IsPaperInADF() {
  releaseFinishedJob();
  if (isSessionInUse() || !m_session->isOpened()) return m_capabilities.paperInAdf;
  if (!m_nextPageQueried) {
    NextPageAnswer answer;
    answer.status = watchingPanelWait([&] { return m_session->queryNextPage(answer.hasNext); });
    if (answer.status != QTRXStatus::SUCCESS && answer.status != QTRXStatus::NO_DOCUMENT) {
      ErrorOutput(StatusToErrorKey(answer.status));
    }
    m_nextPageQueried = answer;
  }
  return m_nextPageQueried->status == QTRXStatus::SUCCESS && m_nextPageQueried->hasNext;
}

// A job of many pages, running or with pages to hand over, would lose them.
bool CKFDataMngr::ResetSession() {
  releaseFinishedJob();
  if (refusesWhileInUse()) return false;
  if (!m_session->isOpened() || closeSession() != QTRXStatus::SUCCESS) return false;
  if (watchingPanelWait([this] { return openSession(); }) == QTRXStatus::SUCCESS) return true;
  // Only gives the device back; the failed open is what the caller learns.
  static_cast<void>(closeSession());
  return false;
}

bool CKFDataMngr::refusesWhileInUse() const { return refusesAsBusy(isSessionInUse()); }

// Not under a call that waits for the job's pages, whose CallBack may ask.
void CKFDataMngr::releaseFinishedJob() {
  if (!m_scanning && m_scanProcessing && m_scanProcessing->hasHandedOverAll()) {
    releasePipeline(QTRXStatus::SUCCESS);
  }
}

// A cancel that comes too late to interrupt the operation still makes it CANCEL.
QTRXStatus CKFDataMngr::watchingForCancel(const std::function<QTRXStatus()>& operation) {
  CancelWatcher watcher(m_callback);
  const QTRXStatus status = operation();
  return watcher.stop() && status == QTRXStatus::SUCCESS ? QTRXStatus::CANCEL : status;
}

// Outside a transfer a cancel is better left to the next one, which can report it, unless the
// operation may wait for hours.
QTRXStatus CKFDataMngr::watchingPanelWait(const std::function<QTRXStatus()>& operation) {
  const bool mayWait =
      m_settings.m_scanParameters.startFromScanner || m_settings.m_scanParameters.anotherPage;
  return mayWait ? watchingForCancel(operation) : operation();
}

QTRXStatus CKFDataMngr::openSession() {
  m_nextPageQueried.reset();
  m_settings.m_backSide = false;
  return m_session->open(m_settings.m_scanParameters, &m_actualParameters);
}

// The device may be gone, so nothing is tried twice from here on.
QTRXStatus CKFDataMngr::closeSession() {
  m_nextPageQueried.reset();
  m_device->setErrorRetryCount(0);
  return m_session->close();
}

}  // namespace plugin
