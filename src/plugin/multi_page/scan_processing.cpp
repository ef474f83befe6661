#include "plugin/multi_page/scan_processing.h"

#include <utility>

#include "plugin/glue/error_keys.h"
#include "plugin/glue/output.h"

namespace plugin {
namespace {

constexpr char kReadFailed[] = "session->getImageBlock FAIL";

}  // namespace

ScanProcessing::ScanProcessing(ScanJob job, Handover handover, std::optional<unsigned> pagesWanted)
    : m_job(std::move(job)), m_handover(handover), m_pagesWanted(pagesWanted) {}

QTRXStatus ScanProcessing::Start() {
  const PageLayout& page = m_job.page;
  if (const char* refusal = sizeRefusal(page)) {
    ErrorOutput(refusal);
    return QTRXStatus::UNKNOWN_ERROR;
  }
  PLUGIN_LOG(Debug, "m_imageWidth:%u, m_imageHeight:%u dwXFactor:%u dwYFactor:%u", page.size.width,
             page.size.height, page.xFactor(), page.yFactor());

  enter(PipelineState::Scanning);
  m_blockThread = std::thread(&ScanProcessing::threadBlockProcessing, this);
  m_previewThread = std::thread(&ScanProcessing::threadPreview, this);
  return QTRXStatus::SUCCESS;
}

QTRXStatus ScanProcessing::ScanLoop(lua_State* L, std::vector<Bitmap>& pages) {
  {
    const primitives::MutexLock lock(m_imagesMutex);
    m_callerWaiting = L;
  }
  enter(PipelineState::ScanDone, readPages());
  joinThreads();

  const primitives::MutexLock lock(m_imagesMutex);
  const QTRXStatus status = result();
  if (status == QTRXStatus::SUCCESS || status == QTRXStatus::CANCEL) {
    pages.reserve(images.size());
    for (FinishedPage& page : images) pages.push_back(std::move(page.bitmap));
  }
  return status;
}

void ScanProcessing::StartScan() { m_scanThread = std::thread(&ScanProcessing::threadScan, this); }

void ScanProcessing::Stop() {
  enter(PipelineState::Failed, QTRXStatus::UNKNOWN_ERROR);
  joinThreads();
  m_job.callback.resume();
  const primitives::MutexLock lock(m_imagesMutex);
  images.clear();
}

bool ScanProcessing::hasHandedOverAll() {
  const primitives::MutexLock lock(m_imagesMutex);
  return m_state > PipelineState::Scanning && result() == QTRXStatus::SUCCESS &&
         m_nextHandout == m_pagesBegun;
}

// Only ever moves on, and ends the queues and waits that the new state has no more use for.
void ScanProcessing::enter(PipelineState state, QTRXStatus reason) {
  const primitives::MutexLock lock(m_imagesMutex);
  if (state <= m_state || m_state >= PipelineState::Failed) return;
  const bool overtakesScanLoop =
      m_state == PipelineState::Scanning && state > PipelineState::ScanDone;
  if (overtakesScanLoop) m_job.callback.interrupt();
  m_state = state;
  if (reason != QTRXStatus::SUCCESS) m_result = reason;

  if (state == PipelineState::ScanDone) m_blockQueue.Close();
  if (state > PipelineState::ScanDone) m_blockQueue.Abort();
  if (state == PipelineState::BlocksDone) m_bandQueue.Close();
  if (state > PipelineState::BlocksDone) m_bandQueue.Abort();
  m_changed.notify_all();
}

// Of a job that has ended, under the mutex or after the joins.
QTRXStatus ScanProcessing::result() const {
  return m_state == PipelineState::Cancelled ? QTRXStatus::CANCEL : m_result;
}

// False when the job ends first.
bool ScanProcessing::waitWhileScanning(auto condition) {
  primitives::MutexLock lock(m_imagesMutex);
  while (m_state == PipelineState::Scanning && !condition()) m_changed.wait(lock);
  return m_state == PipelineState::Scanning;
}

void ScanProcessing::joinThreads() {
  for (std::thread* thread : {&m_scanThread, &m_blockThread, &m_previewThread}) {
    if (thread->joinable()) thread->join();
  }
}

void ScanProcessing::threadScan() {
  logStepsOfThisThread();
  InfoOutput("# threadScan start");
  QTRXStatus status = QTRXStatus::UNKNOWN_ERROR;
  try {
    status = readPages();
  } catch (const std::exception&) {
    ErrorOutput(error_key::kKfNoMemory);
  }
  InfoOutput("# threadScan done");

  bool isOvertaken = false;
  bool isAborted = false;
  {
    const primitives::MutexLock lock(m_imagesMutex);
    isOvertaken = m_state != PipelineState::Scanning;
    isAborted = isOvertaken && m_state != PipelineState::Cancelled;
  }
  if (isAborted) PLUGIN_LOG(Error, "status == abort");
  // When another thread has ended the job, the status is only the echo of its interruption.
  if (isOvertaken) return;
  enter(status == QTRXStatus::CANCEL ? PipelineState::Cancelled : PipelineState::ScanDone, status);
}

QTRXStatus ScanProcessing::readPages() {
  QTRXStatus status = QTRXStatus::SUCCESS;
  while (status == QTRXStatus::SUCCESS && m_hasNext && m_pagesBegun != m_pagesWanted) {
    status = readPage();
    if (status == QTRXStatus::SUCCESS) status = askForNextPage();
  }
  return status;
}

QTRXStatus ScanProcessing::readPage() {
  PLUGIN_STEP_LOG(Info, "- The page scanning start");
  for (bool isFirst = true, isLast = false; !isLast; isFirst = false) {
    QTRXImageBlock block;
    PLUGIN_STEP_LOG(Info, "-- getImageBlock start");
    const QTRXStatus status = readBlock(m_job.session, block);
    PLUGIN_STEP_LOG(Info, "-- getImageBlock done");
    // The scanner has used the side up once it has sent a block of it, also when the job stops
    // before it takes the block. A stop may even come after the block, and turn it into CANCEL.
    if (isFirst && (status == QTRXStatus::SUCCESS || block.getDataSize() != 0)) ++m_pagesBegun;
    if (status != QTRXStatus::SUCCESS) {
      PLUGIN_STEP_LOG(Error, "session->getImageBlock unsucceess");
      if (status != QTRXStatus::CANCEL) PLUGIN_STEP_LOG(Error, "%s", kReadFailed);
      return status;
    }
    if (isFirst && !waitAtPageGate()) return QTRXStatus::CANCEL;
    isLast = block.isLastBlock();
    if (!m_blockQueue.Push(std::move(block))) return QTRXStatus::CANCEL;
  }
  PLUGIN_STEP_LOG(Info, "- The page scanning done");
  return QTRXStatus::SUCCESS;
}

// An empty feeder is no failure here, however the scanner puts it.
QTRXStatus ScanProcessing::askForNextPage() {
  if (!waitForRoom()) return QTRXStatus::CANCEL;

  bool hasNext = false;
  PLUGIN_STEP_LOG(Info, "-- queryNextPage start");
  const QTRXStatus status = m_job.session.queryNextPage(hasNext);
  PLUGIN_STEP_LOG(Info, "-- queryNextPage done");
  if (status != QTRXStatus::SUCCESS && status != QTRXStatus::NO_DOCUMENT) {
    PLUGIN_STEP_LOG(Error, "%s",
                    status == QTRXStatus::CANCEL ? "session->getImageBlock cancel" : kReadFailed);
    return status;
  }
  m_hasNext = status == QTRXStatus::SUCCESS && hasNext;
  return QTRXStatus::SUCCESS;
}

// A job that keeps all its pages starts one only when the one before is assembled.
bool ScanProcessing::waitAtPageGate() {
  return waitWhileScanning([this]() KF_REQUIRES(m_imagesMutex) {
    return m_handover == Handover::OneAtATime || m_pagesAssembled + 1 == m_pagesBegun;
  });
}

// A script may be slower than the scanner. Rather than feed a sheet for which there can be no
// memory, the job pauses between two pages, where the session keeps it alive.
bool ScanProcessing::waitForRoom() {
  return waitWhileScanning([this]() KF_REQUIRES(m_imagesMutex) {
    return m_handover == Handover::AllAtOnce ||
           m_pagesBegun - m_nextHandout < pagesThatFit(m_job.page);
  });
}

}  // namespace plugin
