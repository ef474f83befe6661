/*
 * Scans one page by passing its blocks through three queues, each emptied by its own worker, while
 * the calling thread reads the scanner. The image worker builds the page from the blocks, and the
 * preview worker draws the same blocks again and reports the progress. The object lives for a
 * single run(), which joins the workers before it looks at their results, so the page and the
 * preview need no lock. Cancels and worker failures both act by aborting the queues, which wakes
 * whichever thread is waiting.
 */
#include "plugin/single_page/single_page_scan.h"

#include <string>
#include <utility>

#include "host/rs_transformations.h"
#include "plugin/glue/cancel.h"
#include "plugin/glue/error_keys.h"
#include "plugin/glue/failures.h"
#include "plugin/glue/progress.h"

namespace plugin {

Outcome SinglePageScan::ScanImage(const ScanJob& job, lua_State* L, const char* operation,
                                  Size previewSize, ScannedSide& side) {
  if (!ReportProgressText(L, operation, 0)) return Outcome::Cancelled;

  // The division drops the remainder, so a height below the factor, such as 1 with a factor of 2,
  // becomes 0 and is refused before any thread starts.
  const uint32_t scannedHeight = job.page.size.height / job.page.yFactor();
  if (scannedHeight == 0) return failWith(error_key::kBadArgument, "scan height = 0");
  PLUGIN_LOG(Debug, "-- dwHeight:%u", scannedHeight);
  if (const char* refusal = sizeRefusal(job.page)) return failWith(refusal);

  // When run() throws, the destructor has stopped and joined the workers before the handler is
  // entered.
  try {
    return SinglePageScan(job, L, operation, previewSize).run(side);
  } catch (const std::exception&) {
    return failWith(error_key::kNoMemory);
  }
}

// The watcher's callback aborts the queues, so they are declared before it in the class and exist
// by the time it can be called.
SinglePageScan::SinglePageScan(const ScanJob& job, lua_State* L, const char* operation,
                               Size previewSize)
    : m_job(job),
      m_luaState(L),
      m_operationName(operation),
      m_previewSize(previewSize),
      m_cancelWatcher(job.callback, [this] { abortQueues(); }) {}

// Aborting comes first, since a worker still waiting in Pop() would never end and the join would
// hang. After a complete run() both calls find nothing left to do.
SinglePageScan::~SinglePageScan() {
  abortQueues();
  joinWorkers();
}

// Closing the first queue lets the workers finish what is queued. The watcher stops only after the
// join, so that a cancel noticed by the preview worker still counts. A scanner error then outranks
// a worker's failure, and that outranks a cancel.
Outcome SinglePageScan::run(ScannedSide& side) {
  m_blockThread = startWorker(&SinglePageScan::BlockProcessingThread);
  m_imageThread = startWorker(&SinglePageScan::ImageProcessingThread);
  m_previewThread = startWorker(&SinglePageScan::PreviewThread);

  const std::optional<QTRXStatus> status = readBlocks(side);
  m_scannedBlocks.Close();
  joinWorkers();
  const bool cancelled = m_cancelWatcher.stop();

  // No status means that a Push() was refused, so the queues were aborted; the watcher tells
  // whether a cancel did it.
  if (!status) return cancelled ? Outcome::Cancelled : failWith(error_key::kUnknown);
  if (status != QTRXStatus::SUCCESS) return settle(*status);
  if (m_blockFailed) return failWith(error_key::kNoMemory);
  if (cancelled) return Outcome::Cancelled;
  side.page = m_pageBitmap->finish(m_job.IsDuplexLongEdgeSecondPage(0));
  return Outcome::Done;
}

// None when the workers end before the page does.
std::optional<QTRXStatus> SinglePageScan::readBlocks(ScannedSide& side) {
  for (bool isLast = false; !isLast;) {
    QTRXImageBlock block;
    const QTRXStatus status = readBlock(m_job.session, block);
    if (status != QTRXStatus::SUCCESS) return status;
    side.begun = true;
    // Asked before the push, because the block is moved from there.
    isLast = block.isLastBlock();
    if (!m_scannedBlocks.Push(std::move(block))) return std::nullopt;
  }
  return QTRXStatus::SUCCESS;
}

// An exception that left the thread's function would end the process, so each one is turned into
// the flag and an abort here. The flag is read after the join.
std::thread SinglePageScan::startWorker(void (SinglePageScan::*work)()) {
  return std::thread([this, work] {
    const auto fail = [this] {
      m_blockFailed = true;
      abortQueues();
    };
    try {
      (this->*work)();
    } catch (const BadBlock&) {
      fail();
    } catch (const std::exception&) {
      fail();
      ErrorOutput(error_key::kNoMemory);
    }
  });
}

void SinglePageScan::joinWorkers() {
  // Threads that were never started, or are already joined, are not joinable, so this may be
  // called twice and after a failed start.
  for (std::thread* worker : {&m_blockThread, &m_imageThread, &m_previewThread}) {
    if (worker->joinable()) worker->join();
  }
}

// All three, because a worker may be waiting to push into one queue or to pop from another.
void SinglePageScan::abortQueues() {
  m_scannedBlocks.Abort();
  m_convertedBlocks.Abort();
  m_processedBlocks.Abort();
}

void SinglePageScan::BlockProcessingThread() {
  BlockConverter converter(m_job.page);
  while (std::optional<QTRXImageBlock> block = m_scannedBlocks.Pop()) {
    PLUGIN_LOG(Debug, "Block Processing");
    // Blocks after the end of the page are taken and dropped, so that the reader does not stall on
    // a full queue.
    if (converter.pageIsComplete()) continue;
    // Refused only after an abort, which ends the page.
    static_cast<void>(m_convertedBlocks.Push(converter.convert(std::move(*block))));
  }
  m_convertedBlocks.Close();
}

void SinglePageScan::ImageProcessingThread() {
  Bitmap strip;
  while (std::optional<KFBlock> block = m_convertedBlocks.Pop()) {
    PLUGIN_LOG(Debug, "Image Processing");
    // Before the append, since the page and later the preview both take the corrected lines.
    if (m_job.colorTransform) manageColors(*m_job.colorTransform, *block);
    if (!m_pageBitmap) m_pageBitmap.emplace(m_job.page.withScannedWidth(block->image.getWidth()));
    if (m_job.page.isEnlarged()) {
      appendEnlarged(*block, strip);
    } else {
      m_pageBitmap->append(block->lines());
    }
    // Refused only after an abort, which ends the page.
    static_cast<void>(m_processedBlocks.Push(std::move(*block)));
  }
  m_processedBlocks.Close();
}

// Only the page is enlarged; the block goes on to the preview as scanned. With factors of 2 and 3,
// a strip 1000 wide and 16 high is appended as 2000 by 48.
void SinglePageScan::appendEnlarged(const KFBlock& block, Bitmap& strip) {
  constexpr char kStep[] = "rsTransformations::CreateResized  FAIL";
  CopyScannedBlockToRS(block.lines(), m_job.page, strip);
  if (!strip) throw BitmapFailure(kStep);

  const Size size = {strip->Width() * m_job.page.xFactor(), strip->Height() * m_job.page.yFactor()};
  const Bitmap enlarged(rsTransformations::CreateResized(
      strip.get(), size.width, size.height, rsTransformations::rtLinear, true, nullptr, false));
  if (!enlarged) throw BitmapFailure(kStep);
  // The lock has to last until the append has read the lines.
  const LineLock lines(*enlarged, enlarged->Lock(0, size.height), kStep);
  m_pageBitmap->append({lines.data(), size, enlarged->BytesPerLine()});
}

void SinglePageScan::PreviewThread() {
  ProgressSteps steps(m_job.page);
  while (const std::optional<KFBlock> block = m_processedBlocks.Pop()) {
    PLUGIN_LOG(Debug, "Preview %d%%", block->percent);
    // Asked even when there will be no preview, as the steps must see each block in order.
    const bool report = steps.isStep(block->percent);
    // The host takes a report for the news of a file, so without the file there is none.
    if (!m_job.previewFolder.empty() && !WritePreview(*block, report)) continue;
    const bool goOn =
        report ? ReportProgressText(m_luaState, m_operationName, block->percent) : !Canceled();
    // The loop itself goes on until its queue is empty and closed or aborted.
    if (!goOn) m_cancelWatcher.cancel();
  }
}

bool SinglePageScan::WritePreview(const KFBlock& block, bool report) {
  if (!m_previewBitmap) {
    const PageLayout page = m_job.page.withScannedWidth(block.image.getWidth());
    m_previewBitmap.emplace(page, previewSizeOf(page, m_previewSize), Pipeline::SinglePage);
  }
  // Each block is drawn, as the picture accumulates, but the file is written only at the steps.
  if (!m_previewBitmap->append(block.lines())) return false;
  if (!report) return true;
  // Turned only after the last append, since the earlier blocks are drawn in scan order.
  if (block.completesPage()) {
    // A preview that cannot be turned is still better than none.
    static_cast<void>(
        m_previewBitmap->turnAsThePage(m_job.IsDuplexLongEdgeSecondPage(0).value_or(false)));
  }
  return m_previewBitmap->write(previewPath(m_job.previewFolder, {block.percent}));
}

}  // namespace plugin
