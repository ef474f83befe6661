// The thread of ScanProcessing that turns blocks into pages.

#include <utility>

#include "plugin/glue/error_keys.h"
#include "plugin/glue/output.h"
#include "plugin/multi_page/enlarger.h"
#include "plugin/multi_page/scan_processing.h"
#include "plugin/page/page_builder.h"

namespace plugin {

void ScanProcessing::threadBlockProcessing() {
  logStepsOfThisThread();
  const auto fail = [this](const char* line, const char* key) {
    enter(PipelineState::BlocksDone, QTRXStatus::UNKNOWN_ERROR);
    if (line) PLUGIN_LOG(Error, "%s", line);
    if (key) ErrorOutput(key);
  };
  try {
    const LoggedStep step("# threadBlockProcessing");
    unsigned number = 0;
    while (std::optional<QTRXImageBlock> block = m_blockQueue.Pop()) {
      assemblePage(number++, std::move(*block));
    }
    enter(PipelineState::BlocksDone);
  } catch (const BadBlock& cause) {
    fail(cause.what(), nullptr);
  } catch (const BitmapFailure& cause) {
    fail(cause.what(), error_key::kNoMemory);
  } catch (const std::exception&) {
    fail(nullptr, error_key::kKfNoMemory);
  }
}

// Takes all blocks of the page from the queue. If they end too soon, the page is dropped.
void ScanProcessing::assemblePage(unsigned number, QTRXImageBlock firstBlock) {
  InfoOutput("- The page processing start");
  BlockConverter converter(m_job.page);
  PageBuilder page(m_job.page);
  Enlarger enlarger(m_job.page, page);

  for (std::optional scanned = std::move(firstBlock); scanned; scanned = m_blockQueue.Pop()) {
    const bool isLast = scanned->isLastBlock();
    if (!converter.pageIsComplete()) {
      BandEntry band = {converter.convert(std::move(*scanned))};
      if (m_job.colorTransform) manageColors(*m_job.colorTransform, band.block);
      // The page's last lines lie between the device's last one on it and the next.
      enlarger.Resample(band.block.lines(1));
      if (band.block.completesPage()) {
        enlarger.flush();
        band.page = page.finish(m_job.IsDuplexLongEdgeSecondPage(number));
        InfoOutput("- The page processing done");
        freePageGate();
      }
      // Refused only once the job has ended, and then the page has no more use.
      static_cast<void>(m_bandQueue.Push(std::move(band)));
    }
    if (isLast) return;
  }
}

void ScanProcessing::freePageGate() {
  const primitives::MutexLock lock(m_imagesMutex);
  ++m_pagesAssembled;
  m_changed.notify_all();
}

}  // namespace plugin
