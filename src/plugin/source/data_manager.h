#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "imaging/image_cms.h"
#include "plugin/glue/kv_callback.h"
#include "plugin/multi_page/scan_processing.h"
#include "plugin/outcome.h"
#include "plugin/source/device_opener.h"
#include "plugin/source/scan_settings.h"

struct lua_State;

namespace plugin {

struct PreviewRequest {
  std::string folder;  // UTF-8; empty: no previews
  Size size;           // only single pages heed it; with a side of 0 it is derived
};

// Holds the framework, the open scanner and its session, and moves pages from there to the host.
//
// It is for the host's thread, and for CallBack while that thread waits for pages. A scan has the
// session to itself: meanwhile queries answer from stored values, and other transfers fail.
// Whatever closes the session stops a job of StartGetAllImages first.
//
// Failed comes after an error key. Any member may throw for want of memory or threads, and leaves
// the manager usable.
class CKFDataMngr {
 public:
  // Starts the framework, with the log settings in the host's folder. A failure is only logged.
  explicit CKFDataMngr(std::string applicationPath) { Initialize(std::move(applicationPath)); }
  ~CKFDataMngr() { Uninitialize(); }

  ScanSettings& settings() { return m_settings; }

  // True, after its error key, while a call waits for pages. Only its CallBack can ask then, and
  // must not close the source under it.
  bool refusesWhileScanning() const;

  // After anything but Done the source is closed. Both forget the login.
  Outcome OpenSource(const std::string& productName,
                     std::unique_ptr<const DeviceOpener::DeviceInfo> device);
  void CloseSource() noexcept;

  // The rest needs an open source.

  const QTRXCapabilities& capabilities() const { return m_capabilities; }
  void refreshCapabilities();
  bool hasColorProfile() const { return m_cmsAvailable; }
  bool isSpecialModel() const;

  // Between the pages of a session this asks the scanner, once for each page.
  bool IsPaperInADF();

  // Opens the session again, so that new settings hold. False when it is not open, and after its
  // error key while a scan runs or a job of StartGetAllImages has pages to hand over.
  bool ResetSession();

  // Without a count there is no limit. The session stays open from one transfer to the next.
  void InitTransfer(std::optional<unsigned> pageCount);

  // Stops a job. False, after its error key, while a call waits for pages: from its CallBack.
  bool CloseTransfer();

  // Progress goes to the CallBack of `L`, and only until the call returns. While the session is in
  // use they fail as busy. With no pages left to transfer, each is Done without a page. So is
  // GetNextImage after the last page of its job.
  Outcome Acquire(lua_State* L, const PreviewRequest& preview, Bitmap& page);
  Outcome GetImage(lua_State* L, const PreviewRequest& preview, Bitmap& page);
  Outcome GetAllImages(lua_State* L, const PreviewRequest& preview, std::vector<Bitmap>& pages);
  Outcome StartGetAllImages(const PreviewRequest& preview);
  Outcome GetNextImage(lua_State* L, Bitmap& page);

 private:
  struct NextPageAnswer {
    QTRXStatus status = QTRXStatus::SUCCESS;
    bool hasNext = false;
  };

  void Initialize(std::string applicationPath);
  void Uninitialize() noexcept;
  // A script that has counted the pages of StartGetAllImages need not ask for one more to end the
  // job: what wants the session next ends it first, once it has handed over all of them.
  void releaseFinishedJob();
  // By a call that waits for pages, or by a job of StartGetAllImages.
  bool isSessionInUse() const { return m_scanning || m_scanProcessing != nullptr; }
  // Acquire leaves no page count, so transfers ask this before they look at theirs.
  bool refusesWhileInUse() const;
  QTRXStatus watchingForCancel(const std::function<QTRXStatus()>& operation);
  QTRXStatus watchingPanelWait(const std::function<QTRXStatus()>& operation);
  QTRXStatus openSession();
  QTRXStatus closeSession();

  // transfers.cpp
  auto scanning(auto transfer);
  void scanWholeArea(const char* operation, QTRXInches length);
  Outcome positionPage();
  QTRXStatus positionNextPage();
  ScanJob describeJob(const PreviewRequest& preview, Pipeline pipeline);
  imaging::ImageCMS* prepareColorTransform(Pipeline pipeline);
  Outcome ScanImage(lua_State* L, const char* operation, const PreviewRequest& preview,
                    Bitmap& page);
  QTRXStatus scanAllPages(lua_State* L, const PreviewRequest& preview, std::vector<Bitmap>& pages);
  void stop(ScanProcessing& job) noexcept;
  void releasePipeline(QTRXStatus ending = QTRXStatus::UNKNOWN_ERROR) noexcept;
  Outcome settleJob(QTRXStatus status);

  bool m_frameworkStarted = false;
  ScanSettings m_settings;
  DeviceOpener m_deviceOpener;

  std::string m_productName;
  bool m_cmsAvailable = false;  // until a single page finds the product's profile useless
  imaging::ImageCMS m_cms;

  KvCallback m_callback;
  QTRXContinueWaitHostStart m_hostStart;
  std::unique_ptr<DeviceOpener::Device> m_device;
  std::unique_ptr<QTRXSession> m_session;
  QTRXCapabilities m_capabilities;
  QTRXActualParameters m_actualParameters;
  std::optional<NextPageAnswer> m_nextPageQueried;  // by IsPaperInADF, for the coming page

  std::optional<unsigned> m_pagesLeft = 0;  // none: no limit
  bool m_scanning = false;                  // a call waits for pages
  unsigned m_longEdgeChoicesAtStart = 0;    // as the last page or job found them when it began

  // The job of StartGetAllImages, and once that is gone, what GetNextImage has to say of it.
  bool m_multiPageStarted = false;
  std::unique_ptr<ScanProcessing> m_scanProcessing;
  QTRXStatus m_jobEnding = QTRXStatus::SUCCESS;
};

}  // namespace plugin
