#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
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
// It is for the host's thread. While a job of StartGetAllImages runs, that job alone uses the
// session: queries answer from stored values, other transfers fail, and whatever closes the session
// stops the job first. A job runs until GetNextImage has told of its end.
//
// Failed comes after an error key. Any member may throw for want of memory or threads, and leaves
// the manager usable.
class CKFDataMngr {
 public:
  // Starts the framework, with the log settings in the host's folder. A failure is only logged.
  explicit CKFDataMngr(std::string applicationPath);
  ~CKFDataMngr();

  ScanSettings& settings() { return m_settings; }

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

  // Opens the session again, so that new settings hold. False when it is not open.
  bool ResetSession();

  // Without a count there is no limit. The session stays open from one transfer to the next.
  void InitTransfer(std::optional<unsigned> pageCount);
  void CloseTransfer() noexcept;

  // Progress goes to the CallBack of `L`, and only until the call returns. With no pages left to
  // transfer, each is Done without a page. So is GetNextImage after the last page of its job.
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

  QTRXStatus watchingForCancel(const std::function<QTRXStatus()>& operation);
  QTRXStatus openSession();
  QTRXStatus closeSession();

  // transfers.cpp
  void scanWholeArea(const char* operation, QTRXInches length);
  Outcome positionPage();
  QTRXStatus positionNextPage();
  ScanJob describeJob(const PreviewRequest& preview, Rounding rounding);
  imaging::ImageCMS* prepareColorTransform();
  Outcome ScanImage(lua_State* L, const char* operation, const PreviewRequest& preview,
                    Bitmap& page);
  QTRXStatus startPipeline(const PreviewRequest& preview, ScanProcessing::Handover handover);
  void releasePipeline() noexcept;
  Outcome endPipeline(QTRXStatus status);

  bool m_frameworkStarted = false;
  ScanSettings m_settings;
  DeviceOpener m_deviceOpener;

  std::string m_productName;
  bool m_cmsAvailable = false;  // until a transform cannot be made from the product's profile
  imaging::ImageCMS m_cms;

  KvCallback m_callback;
  QTRXContinueWaitHostStart m_hostStart;
  std::unique_ptr<DeviceOpener::Device> m_device;
  std::unique_ptr<QTRXSession> m_session;
  QTRXCapabilities m_capabilities;
  QTRXActualParameters m_actualParameters;
  std::optional<NextPageAnswer> m_nextPageQueried;  // by IsPaperInADF, for the coming page

  std::optional<unsigned> m_pagesLeft = 0;  // none: no limit
  std::unique_ptr<ScanProcessing> m_scanProcessing;
  bool m_jobRanToItsEnd = false;
};

}  // namespace plugin
