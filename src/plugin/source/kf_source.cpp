/*
 * Puts a turn at the scanner, held through a named mutex, around the manager that does the
 * scanning. The turn is taken before the manager opens the source and given back after it has
 * closed it, so two processes that use the same mutex name do not drive one scanner together.
 * Transfers are passed on to the manager with a busy flag kept beside them, and the size queries
 * turn its capabilities into inches.
 */
#include "plugin/source/kf_source.h"

#include <iostream>

#include "plugin/glue/error_keys.h"
#include "plugin/glue/output.h"
#include "plugin/source/scanner_record.h"
#include "primitives/scope_exit.h"

namespace plugin {
namespace {

// 60.1 seconds, after which the scanner is reported as busy.
constexpr auto kLongestWaitForTurn = std::chrono::milliseconds(60100);
constexpr double kSpecialModelLength = 14.04;  // inches

}  // namespace

Outcome KFSource::OpenSource(const std::string& keyPath) {
  const std::optional<ScannerConnection> scanner = readConnection(keyPath);
  if (!scanner) {
    std::cerr << error_key::kKfRegistryError << std::endl;
    return Outcome::Failed;
  }

  if (!takeTurn(scanner->mutexName())) return Outcome::Failed;
  // Set up only once the turn is held, so a refused turn is not given back twice. It also covers
  // an exception from the manager.
  const primitives::ScopeExit endUnusedTurn([this] {
    if (!state_.opened) endTurn();
  });
  const Outcome outcome = manager_.OpenSource(scanner->productName, scanner->describe());
  state_.opened = outcome == Outcome::Done;
  return outcome;
}

// The turn ends last, when the session and the device are gone. Without an opened source there is
// no turn to give back, so a second call is harmless.
void KFSource::CloseSource() noexcept {
  manager_.CloseSource();
  if (state_.opened) endTurn();
  state_.opened = state_.transferBusy = false;
}

// Where there can be no mutex, it is everybody's turn. After an owner that died, the scanner may
// still be in its job, so this attempt fails and the next one has the turn. Either refusal says
// that the scanner is in use, so that a script can tell it from a fault.
bool KFSource::takeTurn(const std::string& mutexName) {
  using Lock = platform::NamedMutex::Outcome;
  state_.mutex = platform::NamedMutex::open(mutexName);
  if (!state_.mutex) return true;
  const Lock lock = state_.mutex->lock(kLongestWaitForTurn);
  // The lock is held in this case too, so it has to be released although the attempt is refused.
  if (lock == Lock::OwnerDied) endTurn();
  if (lock != Lock::Owned) ErrorOutput(error_key::kKfBusy);
  return lock == Lock::Owned;
}

void KFSource::endTurn() noexcept {
  // There is none when takeTurn() could not open one.
  if (state_.mutex) state_.mutex->unlock();
}

void KFSource::InitTransfer(std::optional<unsigned> pageCount) {
  manager_.InitTransfer(pageCount);
  state_.transferBusy = true;
}

bool KFSource::CloseTransfer() {
  // A refusal, as from a CallBack during a scan, leaves the transfer marked as busy.
  if (!manager_.CloseTransfer()) return false;
  state_.transferBusy = false;
  return true;
}

Outcome KFSource::Acquire(lua_State* L, const PreviewRequest& preview, Bitmap& page) {
  state_.transferBusy = true;
  // Clears the flag on failure, cancel and exception as well.
  const primitives::ScopeExit done([this] { state_.transferBusy = false; });
  return manager_.Acquire(L, preview, page);
}

SizeInInches KFSource::GetMaxSizeOfFlat() const {
  const QTRXCapabilities& scanner = manager_.capabilities();
  return {inchesOf(scanner.fbMaxWidth), lengthOrSpecial(scanner.fbMaxLength)};
}

// Reports the feeder's length as the scanner gives it, for the special model too.
SizeInInches KFSource::GetMaxSizeOfFeeder() const {
  const QTRXCapabilities& scanner = manager_.capabilities();
  return {inchesOf(scanner.adfMaxWidth), inchesOf(scanner.adfMaxLength)};
}

// Unlike the two queries above, this asks for the capabilities anew, unless the session is in use;
// then the stored ones serve.
SizeInInches KFSource::Rectangle() {
  manager_.refreshCapabilities();
  const QTRXCapabilities& scanner = manager_.capabilities();
  const bool fromFeeder = manager_.settings().m_scanParameters.docSource == QTRXDocSource::ADF;
  return {inchesOf(scanner.adfMaxWidth),
          lengthOrSpecial(fromFeeder ? scanner.adfMaxLength : scanner.fbMaxLength)};
}

// The special model gets 14.04 whatever it reports; for others the reported length is converted.
double KFSource::lengthOrSpecial(QTRXInches length) const {
  return manager_.isSpecialModel() ? kSpecialModelLength : inchesOf(length);
}

bool KFSource::IsOppositeSelection() const {
  return (manager_.capabilities().docSources & QTRXCapabilities::kUprightFlatbed) != 0;
}

// Without a colour profile any intent is replaced, so the request cannot turn colour management
// on.
bool KFSource::SetCMS(std::string_view intent) {
  return manager_.settings().SetCMS(manager_.hasColorProfile() ? intent : "DISABLED");
}

}  // namespace plugin
