// The operations of CKFDataMngr that move pages.

#include <utility>

#include "plugin/glue/error_keys.h"
#include "plugin/glue/failures.h"
#include "plugin/single_page/single_page_scan.h"
#include "plugin/source/data_manager.h"
#include "primitives/scope_exit.h"

namespace plugin {
namespace {

constexpr QTRXInches kSpecialModelScanLength = {14, 40};

}  // namespace

void CKFDataMngr::InitTransfer(std::optional<unsigned> pageCount) {
  scanWholeArea("InitTransfer", m_capabilities.adfMaxLength);
  m_pagesLeft = pageCount;
  // The device's count is one byte, and 0 is no limit.
  m_settings.parameters.pageCount = pageCount <= UINT8_MAX ? uint8_t(pageCount.value_or(0)) : 0;
}

void CKFDataMngr::CloseTransfer() noexcept { releasePipeline(); }

Outcome CKFDataMngr::Acquire(lua_State* L, const PreviewRequest& preview, Bitmap& page) {
  if (m_session->isOpened()) closeSession();
  const bool fromFeeder = m_settings.parameters.docSource == QTRXDocSource::ADF;
  const QTRXInches length = fromFeeder ? m_capabilities.adfMaxLength : m_capabilities.fbMaxLength;
  scanWholeArea("Acquire", isSpecialModel() ? kSpecialModelScanLength : length);

  const Outcome outcome = positionPage();
  if (outcome == Outcome::Done) return ScanImage(L, "Acquire", preview, page);
  m_settings.clearLogin();
  return outcome;
}

Outcome CKFDataMngr::GetImage(lua_State* L, const PreviewRequest& preview, Bitmap& page) {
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
  if (m_pagesLeft == 0u) return Outcome::Done;
  Outcome outcome = positionPage();
  if (outcome != Outcome::Done) return outcome;

  const primitives::ScopeExit release([this] { releasePipeline(); });
  QTRXStatus status = startPipeline(preview, ScanProcessing::Handover::AllAtOnce);
  if (status == QTRXStatus::SUCCESS) status = m_scanProcessing->ScanLoop(L, pages);
  outcome = endPipeline(status);
  PLUGIN_LOG(Debug, "GetAllImages(..) return:%d", int(outcome));
  return outcome;
}

Outcome CKFDataMngr::StartGetAllImages(const PreviewRequest& preview) {
  if (m_pagesLeft == 0u) return Outcome::Done;
  const Outcome outcome = positionPage();
  if (outcome != Outcome::Done) return outcome;

  primitives::ScopeExit release([this] { releasePipeline(); });
  const QTRXStatus status = startPipeline(preview, ScanProcessing::Handover::OneAtATime);
  if (status != QTRXStatus::SUCCESS) return endPipeline(status);
  m_scanProcessing->StartScan();
  release.dismiss();
  return Outcome::Done;
}

Outcome CKFDataMngr::GetNextImage(lua_State* L, Bitmap& page) {
  if (!m_scanProcessing) return m_jobRanToItsEnd ? Outcome::Done : Outcome::Failed;

  // After an exception a page is missing, so the job must not go on.
  primitives::ScopeExit release([this] { releasePipeline(); });
  const QTRXStatus status = m_scanProcessing->GetNextImage(L, page);
  release.dismiss();
  if (page) return Outcome::Done;

  const Outcome outcome = endPipeline(status);
  m_jobRanToItsEnd = outcome == Outcome::Done;
  return outcome;
}

// Unless the script has set a rectangle.
void CKFDataMngr::scanWholeArea(const char* operation, QTRXInches length) {
  if (m_settings.rectangleSet) return;
  m_settings.parameters.areaWidth = m_capabilities.adfMaxWidth;
  m_settings.parameters.areaHeight = length;
  PLUGIN_LOG(Debug, "-- %s Length:%d.%02d", operation, length.whole, length.hundredths);
}

// Makes the scanner ready to send a page. If it is not, the session is closed.
Outcome CKFDataMngr::positionPage() {
  if (m_scanProcessing) return failWith(error_key::kKfBusy);

  const QTRXStatus status = m_session->isOpened() ? positionNextPage() : openSession();
  if (status != QTRXStatus::SUCCESS) closeSession();
  return settle(status);
}

QTRXStatus CKFDataMngr::positionNextPage() {
  if (m_nextPageQueried) return std::exchange(m_nextPageQueried, std::nullopt)->status;

  bool hasNext = false;
  const QTRXStatus status = watchingForCancel([&] { return m_session->queryNextPage(hasNext); });
  return status == QTRXStatus::SUCCESS && !hasNext ? QTRXStatus::NO_DOCUMENT : status;
}

ScanJob CKFDataMngr::describeJob(const PreviewRequest& preview, Rounding rounding) {
  const bool isDuplex = m_actualParameters.docSource == QTRXDocSource::DUPLEX_SHORT_EDGE;
  return {.session = *m_session,
          .callback = m_callback,
          .page = layOutPage(m_settings.parameters, m_actualParameters, m_settings.requestedDpi,
                             rounding),
          .colorTransform = prepareColorTransform(),
          .longEdgeDuplex = isDuplex && m_settings.duplexLongEdge,
          .startsOnBackSide = m_settings.backSide,
          .previewFolder = preview.folder};
}

// Null when the colours are to stay as they are.
imaging::ImageCMS* CKFDataMngr::prepareColorTransform() {
  const QTRXScanParameters& scan = m_settings.parameters;
  if (!m_cmsAvailable || scan.imageMode != QTRXImageMode::RGB ||
      scan.cmsIntent == QTRXCmsIntent::DISABLED) {
    return nullptr;
  }
  m_cmsAvailable =
      m_cms.ResetTransform(m_productName, m_actualParameters.sensorVendorId, int(scan.cmsIntent));
  return m_cmsAvailable ? &m_cms : nullptr;
}

Outcome CKFDataMngr::ScanImage(lua_State* L, const char* operation, const PreviewRequest& preview,
                               Bitmap& page) {
  const ScanJob job = describeJob(preview, Rounding::BeforeEnlarging);
  const Outcome outcome = SinglePageScan::ScanImage(job, L, operation, preview.size, page);
  if (outcome == Outcome::Done) m_settings.backSide = !job.startsOnBackSide;
  return outcome;
}

QTRXStatus CKFDataMngr::startPipeline(const PreviewRequest& preview,
                                      ScanProcessing::Handover handover) {
  m_scanProcessing = std::make_unique<ScanProcessing>(
      describeJob(preview, Rounding::AfterEnlarging), handover, m_pagesLeft);
  return m_scanProcessing->Start();
}

void CKFDataMngr::releasePipeline() noexcept {
  m_jobRanToItsEnd = false;
  if (!m_scanProcessing) return;
  m_scanProcessing->Stop();
  if (m_scanProcessing->pagesBegun() % 2 != 0) m_settings.backSide = !m_settings.backSide;
  m_scanProcessing = nullptr;
}

Outcome CKFDataMngr::endPipeline(QTRXStatus status) {
  releasePipeline();
  // The scanner is still in the middle of the job. This makes the session's next command answer
  // CANCEL, and whoever sends it close the session.
  if (status == QTRXStatus::CANCEL) m_callback.abortOnce();
  return settle(status);
}

}  // namespace plugin
