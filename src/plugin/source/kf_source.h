#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/named_mutex.h"
#include "plugin/outcome.h"
#include "plugin/source/data_manager.h"

namespace plugin {

struct SizeInInches {
  double width = 0;
  double height = 0;
};

struct KFSourceState {
  bool opened = false;
  bool transferBusy = false;
  std::unique_ptr<platform::NamedMutex> mutex;  // of the last OpenSource; locked while `opened`
};

// The data source as a script sees it, from OpenDSM to CloseDSM: whether it is open and in a
// transfer, and this process's turn at the scanner. For the host's thread. The Lua functions see to
// it that each member is called in the right state.
//
//   closed --OpenSource--> open --InitTransfer--> in a transfer
//     ^                     | ^---CloseTransfer------'  |
//     '----CloseSource------'---------------------------'
class KFSource {
 public:
  explicit KFSource(std::string applicationPath) : manager_(std::move(applicationPath)) {}
  ~KFSource() { CloseSource(); }

  CKFDataMngr& manager() { return manager_; }
  bool isOpen() const { return state_.opened; }
  bool isTransferBusy() const { return state_.transferBusy; }

  // Opens the scanner that is recorded under the registry key, and waits up to a minute for another
  // process to finish with it. Failed comes with the busy key when that wait is in vain, and once
  // after a holder that died.
  Outcome OpenSource(const std::string& keyPath);
  void CloseSource() noexcept;

  void InitTransfer(std::optional<unsigned> pageCount);
  bool CloseTransfer();

  // Counts as a transfer while it runs.
  Outcome Acquire(lua_State* L, const PreviewRequest& preview, Bitmap& page);

  SizeInInches GetMaxSizeOfFlat() const;
  SizeInInches GetMaxSizeOfFeeder() const;

  // The largest area of the chosen paper source, as the scanner tells it now.
  SizeInInches Rectangle();

  bool IsOppositeSelection() const;

  // Without a colour profile any intent is taken, and means "DISABLED".
  bool SetCMS(std::string_view intent);

 private:
  bool takeTurn(const std::string& mutexName);
  void endTurn() noexcept;
  double lengthOrSpecial(QTRXInches length) const;

  CKFDataMngr manager_;
  KFSourceState state_;
};

}  // namespace plugin
