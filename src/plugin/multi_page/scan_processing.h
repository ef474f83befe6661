// All the pages of a job, for GetAllImages and for StartGetAllImages with GetNextImage.
//
//   scan loop           block-processing thread       preview thread
//   reads the blocks -> decodes and enlarges them, -> draws, writes and attaches -> finished pages
//   of page after page  assembles and turns pages     previews, reports progress
//
// A page has one owner at a time: it is assembled by the block-processing thread, goes to the
// preview thread together with its last block, and joins the finished pages once its preview is
// complete. So whatever ends a job, no unfinished page can reach the caller.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "plugin/glue/progress.h"
#include "plugin/page/kf_block.h"
#include "plugin/page/preview_builder.h"
#include "plugin/page/scan_job.h"
#include "plugin/page/work_queue.h"
#include "primitives/mutex.h"

struct lua_State;

namespace plugin {

//   Idle -> Scanning -> ScanDone -> BlocksDone -> AllDone
//              '-----------'------------'------------'----> Failed or Cancelled, for good
//
// A failed read or a bad block only skips ahead: the threads behind it finish the pages before it,
// and the failure is reported after those. Failed and Cancelled end all threads at once.
enum class PipelineState { Idle, Scanning, ScanDone, BlocksDone, AllDone, Failed, Cancelled };

// An object serves one job. Its public members are for the host's thread; those that start a thread
// throw when they cannot.
class ScanProcessing {
 public:
  enum class Handover {
    AllAtOnce,   // Start, ScanLoop
    OneAtATime,  // Start, StartScan, any number of GetNextImage
  };

  // Without `pagesWanted` the job takes all that the scanner has.
  ScanProcessing(ScanJob job, Handover handover, std::optional<unsigned> pagesWanted);
  ~ScanProcessing() { Stop(); }

  // Starts the two workers. A page that breaks the size limits is UNKNOWN_ERROR, after its key.
  QTRXStatus Start();

  // Runs the job on this thread, with progress to the CallBack of `L`. After SUCCESS and CANCEL,
  // `pages` has those that were finished.
  QTRXStatus ScanLoop(lua_State* L, std::vector<Bitmap>& pages) KF_EXCLUDES(m_imagesMutex);

  // Runs the job on a thread of its own.
  void StartScan();

  // Waits for the next page, and leaves its preview as "prev_100.jpg". Only meanwhile does progress
  // go to the CallBack of `L`. Any answer without a page is the end of the job, which has stopped.
  QTRXStatus GetNextImage(lua_State* L, Bitmap& page) KF_EXCLUDES(m_imagesMutex);

  // Interrupts the session if the job still uses it, ends all threads and frees the pages.
  void Stop() KF_EXCLUDES(m_imagesMutex);

  // Whether the job has succeeded and has no page left, so that it only remains to stop it.
  bool hasHandedOverAll() KF_EXCLUDES(m_imagesMutex);

  // Whether the scanner's next page is the back of a sheet. To be asked once the job has stopped.
  bool endsBeforeBackSide() const { return m_hasNext && m_job.isBackSide(m_pagesBegun); }

 private:
  struct BandEntry {
    uint32_t getDataSize() const { return block.getDataSize(); }

    KFBlock block;
    Bitmap page;  // with the block that completes it
  };

  struct FinishedPage {
    Bitmap bitmap;
    bool announced = false;  // a caller was waiting, and has had the last preview and report
  };

  // The blocks of a page follow one another, up to the one that is marked as its last.
  using PagedBlockQueue = WorkQueue<QTRXImageBlock>;
  using PagedBandQueue = WorkQueue<BandEntry>;

  // scan_processing.cpp: the states and the scan loop
  void enter(PipelineState state, QTRXStatus reason = QTRXStatus::SUCCESS)
      KF_EXCLUDES(m_imagesMutex);
  QTRXStatus result() const KF_REQUIRES(m_imagesMutex);
  bool waitWhileScanning(auto condition) KF_EXCLUDES(m_imagesMutex);
  void joinThreads();
  void threadScan();
  QTRXStatus readPages();
  QTRXStatus readPage();
  QTRXStatus askForNextPage();
  bool waitAtPageGate();
  bool waitForRoom();

  // block_processing.cpp
  void threadBlockProcessing();
  void assemblePage(unsigned number, QTRXImageBlock firstBlock);
  void freePageGate() KF_EXCLUDES(m_imagesMutex);

  // page_handover.cpp
  void threadPreview();
  std::optional<BandEntry> nextBand();
  void showBand(BandEntry band);
  bool CreatePreview(const KFBlock& block, const std::string& path, bool writeFile);
  void finishPage(FinishedPage page) KF_EXCLUDES(m_imagesMutex);
  lua_State* callerWaitingForPreview() KF_EXCLUDES(m_imagesMutex);
  ProgressStep stepOf(int percent) const;
  CallBackText progressTextOf(int percent) const;
  bool announce(lua_State* L, unsigned page);

  const ScanJob m_job;
  const Handover m_handover;
  const std::optional<unsigned> m_pagesWanted;

  PagedBlockQueue m_blockQueue{kScannedQueueBytes};
  PagedBandQueue m_bandQueue{kWorkerQueueBytes};

  primitives::Mutex m_imagesMutex;
  primitives::CondVar m_changed;  // of any member that m_imagesMutex guards
  PipelineState m_state KF_GUARDED_BY(m_imagesMutex) = PipelineState::Idle;
  // Of the earliest page that went wrong.
  QTRXStatus m_result KF_GUARDED_BY(m_imagesMutex) = QTRXStatus::SUCCESS;
  std::deque<FinishedPage> images KF_GUARDED_BY(m_imagesMutex);
  unsigned m_pagesAssembled KF_GUARDED_BY(m_imagesMutex) = 0;
  unsigned m_nextHandout KF_GUARDED_BY(m_imagesMutex) = 0;
  // Of the call that is in ScanLoop or GetNextImage.
  lua_State* m_callerWaiting KF_GUARDED_BY(m_imagesMutex) = nullptr;

  // The scan loop's. Other threads read them only once a state has told them that the loop has
  // ended: ScanDone or later with SUCCESS, or a stopped job.
  unsigned m_pagesBegun = 0;  // from their first block on
  bool m_hasNext = true;      // until the scanner says that the stack is at its end

  // The preview thread's.
  unsigned m_previewPage = 0;
  ProgressSteps m_progressSteps{m_job.page};
  std::optional<PreviewBuilder> m_preview;

  std::thread m_scanThread;
  std::thread m_blockThread;
  std::thread m_previewThread;
};

}  // namespace plugin
