// The operations of CKFDataMngr that move pages.

#include <utility>

#include "plugin/glue/callbacks.h"
#include "plugin/glue/error_keys.h"
#include "plugin/glue/failures.h"
#include "plugin/single_page/single_page_scan.h"
#include "plugin/source/data_manager.h"
#include "primitives/scope_exit.h"

namespace plugin {
namespace {

constexpr QTRXInches kSpecialModelScanLength = {14, 40};

}  // namespace

// Runs what waits for pages and reports their progress, during which CallBack may call in.
auto CKFDataMngr::scanning(auto transfer) {
  const LuaLockLoan loan;
  m_scanning = true;
  const primitives::ScopeExit done([this] { m_scanning = false; });
  return transfer();
}

void CKFDataMngr::InitTransfer(std::optional<unsigned> pageCount) {
  scanWholeArea("InitTransfer", m_capabilities.adfMaxLength);
  m_pagesLeft = pageCount;
  // The device's count is one byte, and 0 is no limit.
  m_settings.m_scanParameters.pageCount =
      pageCount <= UINT8_MAX ? uint8_t(pageCount.value_or(0)) : 0;
}

// The scan that CallBack is in would go on in a transfer that has ended.
bool CKFDataMngr::CloseTransfer() {
  if (refusesWhileScanning()) return false;
  releasePipeline();
  return true;
}

Outcome CKFDataMngr::Acquire(lua_State* L, const PreviewRequest& preview, Bitmap& page) {
  releaseFinishedJob();
  if (refusesWhileInUse()) return Outcome::Failed;
  // Every Acquire starts a session of its own, whatever the last one leaves behind.
  if (m_session->isOpened()) static_cast<void>(closeSession());
  const bool fromFeeder = m_settings.m_scanParameters.docSource == QTRXDocSource::ADF;
  const QTRXInches length = fromFeeder ? m_capabilities.adfMaxLength : m_capabilities.fbMaxLength;
  scanWholeArea("Acquire", isSpecialModel() ? kSpecialModelScanLength : length);

  const Outcome outcome = positionPage();
  if (outcome == Outcome::Done) return ScanImage(L, "Acquire", preview, page);
  m_settings.clearLogin();
  return outcome;
}

Outcome CKFDataMngr::GetImage(lua_State* L, const PreviewRequest& preview, Bitmap& page) {
  releaseFinishedJob();
  if (refusesWhileInUse()) return Outcome::Failed;
  if (m_pagesLeft == 0u) return Outcome::Done;
  Outcome outcome = positionPage();
  if (outcome != Outcome::Done) return outcome;

  if (m_pagesLeft) --*m_pagesLeft;
  outcome = ScanImage(L, "GetImage", preview, page);
  PLUGIN_LOG(Error, "ScanImage(..) return:%d", int(outcome));
  return outcome;
}

Outcome CKFDataMngr::GetAllImages(lua_State* L, const PreviewRequest& preview,
                                  std::vector<Bitmap>& pages) {
  releaseFinishedJob();
  if (refusesWhileInUse()) return Outcome::Failed;
  if (m_pagesLeft == 0u) return Outcome::Done;
  Outcome outcome = positionPage();
  if (outcome != Outcome::Done) return outcome;

  outcome = settleJob(scanAllPages(L, preview, pages));
  PLUGIN_LOG(Debug, "GetAllImages(..) return:%d", int(outcome));
  return outcome;
}

Outcome CKFDataMngr::StartGetAllImages(const PreviewRequest& preview) {
  releaseFinishedJob();
  if (refusesWhileInUse()) return Outcome::Failed;
  if (m_pagesLeft == 0u) return Outcome::Done;
  const Outcome outcome = positionPage();
  if (outcome != Outcome::Done) return outcome;

  auto job = std::make_unique<ScanProcessing>(describeJob(preview, Pipeline::MultiPage),
                                              ScanProcessing::Handover::OneAtATime, m_pagesLeft);
  const QTRXStatus status = job->Start();
  if (status != QTRXStatus::SUCCESS) return settle(status);
  job->StartScan();
  m_scanProcessing = std::move(job);
  m_multiPageStarted = true;
  return Outcome::Done;
}

Outcome CKFDataMngr::GetNextImage(lua_State* L, Bitmap& page) {
  // CallBack may call in from any transfer, not only from one of a job.
  if (refusesWhileScanning() || !m_multiPageStarted) return Outcome::Failed;

  if (m_scanProcessing) {
    // After an exception a page is missing, so the job must not go on.
    primitives::ScopeExit release([this] { releasePipeline(); });
    const QTRXStatus status = scanning([&] { return m_scanProcessing->GetNextImage(L, page); });
    release.dismiss();
    if (page) return Outcome::Done;
    releasePipeline(status);
  }
  m_multiPageStarted = m_jobEnding == QTRXStatus::SUCCESS;
  return settleJob(m_jobEnding);
}

// Unless the script has set a rectangle.
void CKFDataMngr::scanWholeArea(const char* operation, QTRXInches length) {
  if (m_settings.m_rectangleSet) return;
  m_settings.m_scanParameters.areaWidth = m_capabilities.adfMaxWidth;
  m_settings.m_scanParameters.areaHeight = length;
  PLUGIN_LOG(Debug, "-- %s Length:%d.%02d", operation, length.whole, length.hundredths);
}

// Makes the scanner ready to send a page. If it is not, the session is closed. For a session that
// nothing else uses.
Outcome CKFDataMngr::positionPage() {
  const QTRXStatus status = m_session->isOpened()
                                ? positionNextPage()
                                : watchingForCancel([this] { return openSession(); });
  // The status that made the session close is the one to report.
  if (status != QTRXStatus::SUCCESS) static_cast<void>(closeSession());
  return settle(status);
}

QTRXStatus CKFDataMngr::positionNextPage() {
  if (m_nextPageQueried) return std::exchange(m_nextPageQueried, std::nullopt)->status;

  bool hasNext = false;
  const QTRXStatus status = watchingForCancel([&] { return m_session->queryNextPage(hasNext); });
  return status == QTRXStatus::SUCCESS && !hasNext ? QTRXStatus::NO_DOCUMENT : status;
}

ScanJob CKFDataMngr::describeJob(const PreviewRequest& preview, Pipeline pipeline) {
  m_longEdgeChoicesAtStart = m_settings.m_longEdgeChoices;
  const bool isDuplex = m_actualParameters.docSource == QTRXDocSource::DUPLEX_SHORT_EDGE;
  return {.session = *m_session,
          .callback = m_callback,
          .page = layOutPage(m_settings.m_scanParameters, m_actualParameters,
                             m_settings.m_requestedDpi, pipeline),
          .colorTransform = prepareColorTransform(pipeline),
          .longEdgeDuplex = isDuplex && m_settings.m_duplexLongEdge,
          .startsOnBackSide = m_settings.m_backSide,
          .previewFolder = preview.folder};
}

// Null when the colours are to stay as they are.
imaging::ImageCMS* CKFDataMngr::prepareColorTransform(Pipeline pipeline) {
  const QTRXScanParameters& scan = m_settings.m_scanParameters;
  if (!m_cmsAvailable || scan.imageMode != QTRXImageMode::RGB ||
      scan.cmsIntent == QTRXCmsIntent::DISABLED) {
    return nullptr;
  }
  const bool hasTransform =
      m_cms.ResetTransform(m_productName, m_actualParameters.sensorVendorId, int(scan.cmsIntent));
  if (pipeline == Pipeline::SinglePage) m_cmsAvailable = hasTransform;
  return hasTransform ? &m_cms : nullptr;
}

Outcome CKFDataMngr::ScanImage(lua_State* L, const char* operation, const PreviewRequest& preview,
                               Bitmap& page) {
  const ScanJob job = describeJob(preview, Pipeline::SinglePage);
  ScannedSide side;
  const Outcome outcome =
      scanning([&] { return SinglePageScan::ScanImage(job, L, operation, preview.size, side); });
  if (side.begun) m_settings.m_backSide = !job.startsOnBackSide;
  page = std::move(side.page);
  return outcome;
}

QTRXStatus CKFDataMngr::scanAllPages(lua_State* L, const PreviewRequest& preview,
                                     std::vector<Bitmap>& pages) {
  ScanProcessing job(describeJob(preview, Pipeline::MultiPage), ScanProcessing::Handover::AllAtOnce,
                     m_pagesLeft);
  const QTRXStatus status = job.Start();
  if (status != QTRXStatus::SUCCESS) return status;
  return scanning([&] {
    const primitives::ScopeExit stopJob([&] { stop(job); });
    return job.ScanLoop(L, pages);
  });
}

void CKFDataMngr::stop(ScanProcessing& job) noexcept {
  job.Stop();
  // A job counts the sides only until the script says which comes next, as it may between the pages
  // of StartGetAllImages, or from CallBack.
  if (m_settings.m_longEdgeChoices == m_longEdgeChoicesAtStart) {
    m_settings.m_backSide = job.endsBeforeBackSide();
  }
}

void CKFDataMngr::releasePipeline(QTRXStatus ending) noexcept {
  if (m_scanProcessing) stop(*m_scanProcessing);
  m_scanProcessing = nullptr;
  m_jobEnding = ending;
}

Outcome CKFDataMngr::settleJob(QTRXStatus status) {
  // The scanner is still in the middle of the job. This makes the session's next command answer
  // CANCEL, and whoever sends it close the session.
  if (status == QTRXStatus::CANCEL) m_callback.abortOnce();
  return settle(status);
}

}  // namespace plugin
