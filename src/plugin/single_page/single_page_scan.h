// One page, for GetImage and Acquire.
//
//   caller's thread    block worker        image worker           preview worker
//   reads blocks  -->  decodes them  -->   corrects colours, -->  draws and writes the preview,
//                      and checks them     enlarges, appends      reports the progress
//
// A thread that has no more to pass on closes the queue behind it, so the workers finish in this
// order. A cancel or a worker's failure aborts all queues, so they finish at once.
#pragma once

#include <atomic>
#include <optional>
#include <thread>

#include "plugin/glue/cancel_watcher.h"
#include "plugin/outcome.h"
#include "plugin/page/kf_block.h"
#include "plugin/page/page_builder.h"
#include "plugin/page/preview_builder.h"
#include "plugin/page/scan_job.h"
#include "plugin/page/work_queue.h"

struct lua_State;

namespace plugin {

struct ScannedSide {
  Bitmap page;         // only for Done
  bool begun = false;  // the scanner has sent some of it, and so goes on with the side after it
};

class SinglePageScan {
 public:
  // Progress goes to the CallBack of `L` under the name `operation`. A preview size with a side of
  // 0 is derived from the page. Failed has written its error key. No thread is left when this
  // returns.
  static Outcome ScanImage(const ScanJob& job, lua_State* L, const char* operation,
                           Size previewSize, ScannedSide& side);

 private:
  SinglePageScan(const ScanJob& job, lua_State* L, const char* operation, Size previewSize);
  ~SinglePageScan();

  Outcome run(ScannedSide& side);
  std::optional<QTRXStatus> readBlocks(ScannedSide& side);
  std::thread startWorker(void (SinglePageScan::*work)());
  void joinWorkers();
  void abortQueues();

  void BlockProcessingThread();
  void ImageProcessingThread();
  void PreviewThread();

  void appendEnlarged(const KFBlock& block, Bitmap& strip);
  bool WritePreview(const KFBlock& block, bool report);

  const ScanJob& m_job;
  lua_State* const m_luaState;
  const char* const m_operationName;
  const Size m_previewSize;

  WorkQueue<QTRXImageBlock> m_scannedBlocks{kScannedQueueBytes};
  WorkQueue<KFBlock> m_convertedBlocks{kWorkerQueueBytes};
  WorkQueue<KFBlock> m_processedBlocks{kWorkerQueueBytes};
  std::atomic<bool> m_blockFailed = false;

  // Both take their width from the first block.
  std::optional<PageBuilder> m_pageBitmap;        // the image worker's until it is joined
  std::optional<PreviewBuilder> m_previewBitmap;  // the preview worker's

  CancelWatcher m_cancelWatcher;
  std::thread m_blockThread;
  std::thread m_imageThread;
  std::thread m_previewThread;
};

}  // namespace plugin
