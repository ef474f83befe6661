// The preview thread of ScanProcessing, and the call that takes pages from it.

#include <utility>

#include "platform/file.h"
#include "plugin/glue/callbacks.h"
#include "plugin/glue/cancel.h"
#include "plugin/glue/error_keys.h"
#include "plugin/glue/output.h"
#include "plugin/multi_page/scan_processing.h"

namespace plugin {
namespace {

// The finished page of a job that hands its pages over one at a time.
ProgressStep parkedStep(unsigned page) { return {kPageComplete, page}; }

}  // namespace

void ScanProcessing::threadPreview() {
  logStepsOfThisThread();
  const auto fail = [this](const char* detail) {
    enter(PipelineState::Failed, QTRXStatus::UNKNOWN_ERROR);
    ErrorOutput(error_key::kNoMemory, detail);
  };
  try {
    const LoggedStep step("# threadPreview");
    while (std::optional<BandEntry> band = nextBand()) showBand(std::move(*band));
    enter(PipelineState::AllDone);
  } catch (const BitmapFailure& cause) {
    fail(cause.what());
  } catch (const std::exception&) {
    fail(nullptr);
  }
}

// While the job runs this thread is the one that looks for the host's cancel, also when it is idle.
std::optional<ScanProcessing::BandEntry> ScanProcessing::nextBand() {
  while (!m_bandQueue.WaitForPop(kCancelPollInterval)) {
    if (Canceled()) enter(PipelineState::Cancelled);
  }
  return m_bandQueue.Pop();
}

void ScanProcessing::showBand(BandEntry band) {
  const int percent = band.block.percent;
  const bool hasPreviews = !m_job.previewFolder.empty();
  // Asked only once: a caller that comes while this block is shown finds the preview parked.
  lua_State* const caller = callerWaitingForPreview();
  const bool report = (m_progressSteps.isStep(percent) || !hasPreviews) && caller;

  if (hasPreviews) {
    const std::string path =
        caller ? previewPath(m_job.previewFolder, stepOf(percent))
               : parkedPreviewPath(m_job.previewFolder, parkedStep(m_previewPage));
    if (!CreatePreview(band.block, path, report || band.page)) {
      return enter(PipelineState::Failed, QTRXStatus::UNKNOWN_ERROR);
    }
  }
  if (Canceled()) return enter(PipelineState::Cancelled);
  // Pages of sheets bound on their long edge come without a preview of their own.
  if (band.page && hasPreviews && !m_job.longEdgeDuplex) m_preview->attachTo(*band.page);
  if (report) RunLuaCallBack(caller, progressTextOf(percent).data());
  if (band.page) finishPage({std::move(band.page), caller != nullptr});
}

bool ScanProcessing::CreatePreview(const KFBlock& block, const std::string& path, bool writeFile) {
  if (!m_preview) m_preview.emplace(m_job.page, previewSizeOf(m_job.page), Pipeline::MultiPage);
  if (!m_preview->append(block.allLines())) return false;
  if (block.completesPage() &&
      !m_preview->turnAsThePage(m_job.IsDuplexLongEdgeSecondPage(m_previewPage).value_or(false))) {
    throw BitmapFailure("preview rotate 2");
  }
  return !writeFile || m_preview->write(path);
}

void ScanProcessing::finishPage(FinishedPage page) {
  m_preview.reset();
  ++m_previewPage;
  const primitives::MutexLock lock(m_imagesMutex);
  images.push_back(std::move(page));
  m_changed.notify_all();
}

// Such a caller stays until the page is finished, or until it has joined the preview thread.
lua_State* ScanProcessing::callerWaitingForPreview() {
  const primitives::MutexLock lock(m_imagesMutex);
  const bool wantsThisPage = m_handover == Handover::AllAtOnce || m_nextHandout == m_previewPage;
  return wantsThisPage ? m_callerWaiting : nullptr;
}

// A step of the preview thread's page.
ProgressStep ScanProcessing::stepOf(int percent) const {
  if (m_handover == Handover::OneAtATime) return {percent};
  return {percent, m_previewPage};
}

CallBackText ScanProcessing::progressTextOf(int percent) const {
  return progressText(m_handover == Handover::OneAtATime ? "GetNextImage" : "GetAllImages",
                      stepOf(percent));
}

QTRXStatus ScanProcessing::GetNextImage(lua_State* L, Bitmap& page) {
  std::optional<FinishedPage> finished;
  unsigned number = 0;
  QTRXStatus ending = QTRXStatus::SUCCESS;
  {
    primitives::MutexLock lock(m_imagesMutex);
    if (m_state == PipelineState::Cancelled) images.clear();
    m_callerWaiting = L;
    while (images.empty() && m_state < PipelineState::AllDone) m_changed.wait(lock);
    m_callerWaiting = nullptr;
    if (images.empty()) {
      ending = result();
    } else {
      finished = std::move(images.front());
      images.pop_front();
      number = m_nextHandout++;
      m_changed.notify_all();
    }
  }
  if (!finished) {
    Stop();
    return ending;
  }

  if (!finished->announced && !announce(L, number)) {
    Stop();
    return QTRXStatus::UNKNOWN_ERROR;
  }
  page = std::move(finished->bitmap);
  return QTRXStatus::SUCCESS;
}

// Gives the caller what it would have had if it had been waiting when the page was finished.
bool ScanProcessing::announce(lua_State* L, unsigned page) {
  if (!m_job.previewFolder.empty()) {
    const std::string path = previewPath(m_job.previewFolder, stepOf(kPageComplete));
    platform::removeFile(path);
    const std::string parked = parkedPreviewPath(m_job.previewFolder, parkedStep(page));
    if (const int error = platform::moveFile(parked, path)) {
      RunLuaCallBack(L, ("GetNextImage:Error " + std::to_string(error)).c_str());
      return false;
    }
  }
  RunLuaCallBack(L, progressTextOf(kPageComplete).data());
  return true;
}

}  // namespace plugin
