/*
 * Implements the functions that scripts call and lists them in one table, with what each needs and
 * what it returns when refused. A function reads its arguments from the Call, works on the shared
 * KFSource or on its manager and settings, and packs results and status into a Reply. OpenDSM
 * creates that source and CloseDSM destroys it; in between, pages come either from Acquire or from
 * the functions used between InitTransfer and CloseTransfer. Call dereferences the source
 * untested, so the needs in a function's row must be met before it runs.
 */
#include "plugin/lua/functions.h"

#include <algorithm>
#include <cstdio>
#include <lua.hpp>

#include "plugin/source/scanner_record.h"

namespace plugin {
namespace {

// Hosts match on these messages and the ones below, misspellings included.
constexpr char kNotInitialized[] = "Not initialized DSM";
constexpr char kOpenDsmFirst[] = "The DSM needs to be opened first.";
constexpr char kOpenTwainFirst[] = "The TWAIN data source manager needs to be opened first.";
constexpr char kOpenKfFirst[] = "The KF data source manager needs to be opened first.";
constexpr char kOpenManagerFirst[] = "The data source manager needs to be opened first.";
constexpr char kTransferInited[] = "Transfer is previusly inited.";

constexpr std::array<double, 9> kResolutions = {75, 100, 150, 200, 300, 600, 1200, 2400, 4800};
constexpr int64_t kNoPageLimit = 65535;

Reply ok(auto... results) { return Reply(Status::Ok, std::move(results)...); }

Reply trueIf(bool done) { return Reply(done ? Status::Ok : Status::Fail, done); }

Status statusOf(Outcome outcome) {
  if (outcome == Outcome::Done) return Status::Ok;
  return outcome == Outcome::Cancelled ? Status::False : Status::Fail;
}

// A cancel and a failure both carry the value false; only the status, False or Fail, tells them
// apart.
Reply trueIfDone(Outcome outcome) { return Reply(statusOf(outcome), outcome == Outcome::Done); }

template <size_t Size>
void keep(char (&buffer)[Size], const char* text) {
  // Copies, because a text from Arguments is valid only until the function returns. A longer text
  // is cut: the registry key, with room for 260, holds 259 characters and the zero byte.
  std::snprintf(buffer, Size, "%s", text);
}

// Clamps before the cast, which would wrap around: -5 becomes 0, and 5000000000 becomes
// 4294967295.
uint32_t toUnsigned(int64_t number) { return uint32_t(std::clamp<int64_t>(number, 0, UINT32_MAX)); }

Reply SetAppKey(Call& call) {
  const char* key = call.arguments.text();
  if (key) keep(call.module.registryKey, key);
  return trueIf(key != nullptr);
}

Reply OpenDSM(Call& call) {
  lua_getglobal(call.L, "pathOfPixmotApp");
  // When the global is not set, the path stays as it was, "." at first.
  if (const char* path = lua_tostring(call.L, -1)) keep(call.module.applicationPath, path);
  // A repeated call keeps the source that is there and only makes another handle. The source
  // receives the path here, so a path that changes later does not reach an existing one through
  // this call.
  if (!call.module.dsm) call.module.dsm = new KFSource(call.module.applicationPath);
  return ok(NewHandle{});
}

Reply CloseDSM(Call& call) {
  // The pointer is tested first because manager() would dereference it. With no source left,
  // closing again deletes null, which does nothing, and succeeds.
  if (call.module.dsm && call.manager().refusesWhileScanning()) return Reply(Status::Fail);
  // The exchange empties the shared pointer before the destructor starts, so the module never
  // points at a source that is half destroyed.
  delete std::exchange(call.module.dsm, nullptr);
  return ok();
}

Reply ListSources(Call& call) {
  const std::optional<KFSourceRecord> record = GetSources(call.module.registryKey);
  if (!record) return ok(Value::List());
  // The single scanner is a tuple inside a tuple, so the script still gets a collection of
  // sources. Without a record that collection is an empty list.
  return ok(Value::tupleOf(Value::tupleOf(double(record->id), record->name, record->manufacturer)));
}

// The registry key describes one scanner, so the identifier chooses nothing.
Reply OpenSource(Call& call) {
  // Looked at before the argument, so an open source answers true whatever identifier is passed.
  // After that, a missing identifier counts as -1 and is refused like any negative one.
  if (call.source().isOpen()) return Reply(Status::False, true).saying("Source already opened.");
  if (call.arguments.integer().value_or(-1) < 0) {
    return trueIf(false).saying("argument is not a TWAIN source's ID");
  }
  return trueIfDone(call.source().OpenSource(call.module.registryKey));
}

Reply CloseSource(Call& call) {
  if (call.manager().refusesWhileScanning()) return trueIf(false);
  call.source().CloseSource();
  return ok(true);
}

Reply ResetSession(Call& call) { return trueIf(call.manager().ResetSession()); }

Reply ListColorModes(Call& call) { return ok(Value::listOf(GetColorModes(call.scanner()))); }

Reply ListAccountingModes(Call& call) {
  return ok(Value::listOf(GetAccountingModes(call.scanner())));
}

Reply ListPaperSources(Call& call) {
  const std::vector<const char*> names = GetPaperSources(call.scanner());
  // Unlike the lists of color and accounting modes, an empty list counts as a failure here.
  return names.empty() ? Reply(Status::Fail) : ok(Value::listOf(names));
}

Reply GetUnits(Call&) { return ok(Value::tupleOf(kUnitName)); }

Reply GetResolutions(Call&) { return ok(Value::listOf(kResolutions)); }

Reply GetMaxSizeOfFlat(Call& call) {
  const SizeInInches size = call.source().GetMaxSizeOfFlat();
  return ok(Value::tupleOf(size.width, size.height));
}

Reply GetMaxSizeOfFeeder(Call& call) {
  const SizeInInches size = call.source().GetMaxSizeOfFeeder();
  return ok(Value::tupleOf(size.width, size.height));
}

Reply GetDefaultUIResolution(Call& call) {
  const QTRXResolution flag = call.scanner().defaultUiResolution;
  if (flag == QTRXResolution::UNDEFINED) return Reply(Status::Fail);
  return ok(double(ResolutionToDpi(flag).x));
}

// The member pointer is a template parameter so that each capability gets a plain function of its
// own, which the table can hold as a function pointer.
template <bool QTRXCapabilities::*Flag>
Reply getCapability(Call& call) {
  return ok(call.scanner().*Flag);
}

Reply IsPaperInADF(Call& call) { return ok(call.manager().IsPaperInADF()); }

Reply IsOppositeSelection(Call& call) { return ok(call.source().IsOppositeSelection()); }

Reply ColorMode(Call& call) { return ok(call.settings().ColorModeName()); }

Reply SetColorMode(Call& call) {
  const char* name = call.arguments.text();
  if (name) call.settings().SetColorMode(name);
  return trueIf(name != nullptr);
}

Reply Unit(Call&) { return ok(kUnitName); }

Reply SetUnit(Call& call) { return trueIf(call.arguments.text() != nullptr); }

Reply Resolution(Call& call) { return ok(double(call.settings().m_requestedDpi)); }

Reply SetResolution(Call& call) {
  const double dpi = call.arguments.number().value_or(-1);
  // Written as a negated range so that NaN, for which both comparisons are false, is refused as
  // well. A missing argument counts as -1 and fails too. The upper bound keeps the cast below
  // defined; fractions are cut, so 299.9 is passed on as 299.
  if (!(dpi >= 0 && dpi <= INT32_MAX)) {
    return trueIf(false).saying("Unsupported value of ICAP_UNITS");
  }
  call.settings().SetResolution(uint32_t(dpi), call.scanner().allResolutions());
  return ok(true);
}

Reply Rectangle(Call& call) {
  const SizeInInches size = call.source().Rectangle();
  return ok(Value::tupleOf(0.0, 0.0, size.width, size.height));
}

Reply SetRectangle(Call& call) {
  const std::optional<std::array<double, 4>> edges = call.arguments.fourNumbers();
  if (!edges) return trueIf(false);
  // The edges are bound in the order in which Lua walks the table: for {0, 1, 8, 11}, left is 0,
  // top 1, right 8 and bottom 11.
  const auto [left, top, right, bottom] = *edges;
  return trueIf(call.settings().SetRectangle(left, top, right, bottom));
}

Reply PaperSource(Call& call) { return ok(call.settings().PaperSourceName()); }

Reply SetPaperSource(Call& call) {
  const char* name = call.arguments.text();
  if (!name) return trueIf(false).saying("wrong agument type");
  call.settings().SetPaperSource(name);
  return ok(true);
}

Reply SetCMS(Call& call) {
  const char* intent = call.arguments.text();
  if (!intent) return trueIf(false);
  if (!call.source().SetCMS(intent)) return trueIf(false).saying("Unsupported value of PIXELTYPE");
  return ok(true);
}

template <bool QTRXScanParameters::*Flag>
Reply setFlag(Call& call) {
  // A missing argument, or one that is not a boolean, turns the flag on; only an explicit false
  // turns it off.
  call.settings().m_scanParameters.*Flag = call.arguments.boolean().value_or(true);
  return ok(true);
}

Reply StartFromScanner(Call& call) {
  // The seconds come last in the call and so are read first, which leaves the boolean for setFlag.
  // StartFromScanner(true, 30) stores 30 and true; without arguments it stores 65535 and true.
  const int64_t seconds = call.arguments.integer().value_or(UINT16_MAX);
  call.settings().m_scanParameters.startWaitSeconds = uint16_t(seconds);
  return setFlag<&QTRXScanParameters::startFromScanner>(call);
}

Reply SetLoginPassword(Call& call) {
  // Read from the last argument to the first, so the order here is the reverse of the script's.
  // Four is also the most texts that Arguments can serve in one call.
  const char* password = call.arguments.text();
  const char* login = call.arguments.text();
  const char* permission = call.arguments.text();
  const char* mode = call.arguments.text();
  // This one test covers all four. A read that fails does not move on, so every later text read
  // fails at the same argument, and a mode that is present proves that the others are too.
  if (!mode) {
    return Reply(Status::Fail)
        .saying(
            "The AccountingMode not present. Mast be: SetLoginPassword(strAccountingMode, "
            "strPermisionType, strLogin, strPassword)");
  }
  call.settings().SetAccountingMode(mode, permission, login, password);
  return ok(true);
}

Reply InitTransfer(Call& call) {
  if (call.source().isTransferBusy()) return trueIf(false).saying(kTransferInited);
  const uint32_t count = toUnsigned(call.arguments.integer().value_or(0));
  // A missing, negative or zero count has become 0 by now and means no limit, as does 65535. Any
  // other count is passed on as the limit.
  const bool hasLimit = count != 0 && count != kNoPageLimit;
  call.source().InitTransfer(hasLimit ? std::optional(count) : std::nullopt);
  return ok(true);
}

Reply CloseTransfer(Call& call) {
  // The table asks only for an open source here, so the function looks for the transfer itself and
  // can give its own message.
  if (!call.source().isTransferBusy()) return trueIf(false).saying(kTransferNotInited);
  return trueIf(call.source().CloseTransfer());
}

// [folder] [, width, height]
PreviewRequest readPreviewRequest(Arguments& arguments) {
  Size size;
  // The height is the last argument. Once it is there, the width before it is required, and its
  // absence raises a Lua error. For ("previews", 200, 300) the height is 300, the width 200 and
  // the folder "previews"; with the folder alone, the size keeps its default.
  if (const std::optional<int64_t> height = arguments.integer()) {
    size = {toUnsigned(arguments.requiredInteger()), toUnsigned(*height)};
  }
  const char* folder = arguments.text();
  return {folder ? folder : "", size};
}

Reply withoutPage(Outcome outcome) { return Reply(statusOf(outcome), Nil{}, int(outcome)); }

Reply withPages(auto pages) { return ok(std::move(pages), int(Outcome::Done)); }

// To a function that was to bring pages, having none left to bring is a failure.
Reply withoutWantedPage(Outcome outcome) {
  return withoutPage(outcome == Outcome::Done ? Outcome::Failed : outcome);
}

Reply Acquire(Call& call) {
  // Must come before the bitmap is created: reading can raise a Lua error, which would skip the
  // bitmap's destructor.
  const PreviewRequest preview = readPreviewRequest(call.arguments);
  if (call.source().isTransferBusy()) return withoutPage(Outcome::Failed).saying(kTransferInited);
  Bitmap page;
  const Outcome outcome = call.source().Acquire(call.L, preview, page);
  // The page decides, not the outcome. A page that has arrived is handed over as Done, and the
  // outcome matters only when there is none.
  return page ? withPages(std::move(page)) : withoutWantedPage(outcome);
}

Reply GetImage(Call& call) {
  const PreviewRequest preview = readPreviewRequest(call.arguments);
  Bitmap page;
  const Outcome outcome = call.manager().GetImage(call.L, preview, page);
  return page ? withPages(std::move(page)) : withoutWantedPage(outcome);
}

Reply GetAllImages(Call& call) {
  const PreviewRequest preview = readPreviewRequest(call.arguments);
  std::vector<Bitmap> pages;
  const Outcome outcome = call.manager().GetAllImages(call.L, preview, pages);
  // Pages that came in before a cancel or failure are still handed over, and then the reply says
  // Done.
  return pages.empty() ? withoutWantedPage(outcome) : withPages(Value::listOf(std::move(pages)));
}

Reply StartGetAllImages(Call& call) {
  const PreviewRequest preview = readPreviewRequest(call.arguments);
  return trueIfDone(call.manager().StartGetAllImages(preview));
}

Reply GetNextImage(Call& call) {
  Bitmap page;
  const Outcome outcome = call.manager().GetNextImage(call.L, page);
  // Running out of pages is the normal end here, so a Done without a page stays Done: the script
  // gets nil with the status Ok. The other page functions turn that case into a failure.
  return page ? withPages(std::move(page)) : withoutPage(outcome);
}

constexpr auto kDsm = Needs::Dsm;
constexpr auto kSource = Needs::Source;
constexpr auto kTransfer = Needs::Transfer;
constexpr auto kFalse = Refusal::False;
constexpr auto kNoPage = Refusal::NilAndMinusOne;

}  // namespace

// The number of rows must equal kFunctionCount, or this does not compile. Rows that leave out the
// last value are refused without any result. The message is null only in the rows that do not need
// an open manager.
constinit const std::array<Function, kFunctionCount> kFunctions = std::to_array<Function>({
    {"SetAppKey", SetAppKey, Needs::Nothing, nullptr},
    {"OpenDSM", OpenDSM, Needs::Nothing, nullptr},
    {"CloseDSM", CloseDSM, Needs::Handle, nullptr},
    {"GetSources", ListSources, kDsm, kNotInitialized},
    {"OpenSource", OpenSource, kDsm, kNotInitialized, kFalse},
    {"CloseSource", CloseSource, kSource, kNotInitialized, kFalse},
    {"GetColorModes", ListColorModes, kSource, kOpenDsmFirst},
    {"GetUnits", GetUnits, kSource, kOpenDsmFirst},
    {"GetResolutions", GetResolutions, kSource, kOpenDsmFirst},
    {"GetMaxSizeOfFlat", GetMaxSizeOfFlat, kSource, kOpenDsmFirst},
    {"GetMaxSizeOfFeeder", GetMaxSizeOfFeeder, kSource, kOpenDsmFirst},
    {"GetPaperSources", ListPaperSources, kSource, kOpenDsmFirst},
    {"GetDefaultUIResolution", GetDefaultUIResolution, kSource, kOpenDsmFirst},
    {"ColorMode", ColorMode, kSource, kOpenDsmFirst},
    {"SetColorMode", SetColorMode, kSource, kOpenDsmFirst, kFalse},
    {"Unit", Unit, kSource, kOpenDsmFirst},
    {"SetUnit", SetUnit, kSource, kOpenDsmFirst, kFalse},
    {"Resolution", Resolution, kSource, kOpenDsmFirst},
    {"SetResolution", SetResolution, kSource, kOpenDsmFirst, kFalse},
    {"Rectangle", Rectangle, kSource, kOpenDsmFirst},
    {"SetRectangle", SetRectangle, kSource, kOpenDsmFirst, kFalse},
    {"PaperSource", PaperSource, kSource, kOpenDsmFirst},
    {"SetPaperSource", SetPaperSource, kSource, kOpenDsmFirst, kFalse},
    {"IsPaperInADF", IsPaperInADF, kSource, kOpenTwainFirst},
    {"IsOppositeSelection", IsOppositeSelection, kSource, kOpenTwainFirst},
    {"Acquire", Acquire, kSource, kOpenTwainFirst, kNoPage},
    {"InitTransfer", InitTransfer, kSource, kOpenManagerFirst, kFalse},
    {"GetImage", GetImage, kTransfer, kOpenTwainFirst, kNoPage},
    {"GetAllImages", GetAllImages, kTransfer, kOpenTwainFirst, kNoPage},
    {"StartGetAllImages", StartGetAllImages, kTransfer, kOpenTwainFirst, kFalse},
    {"GetNextImage", GetNextImage, kTransfer, kOpenTwainFirst, kNoPage},
    {"CloseTransfer", CloseTransfer, kSource, kOpenManagerFirst},
    {"ResetSession", ResetSession, kSource, kOpenTwainFirst},
    {"SetAutoStartingForFirstPage", setFlag<&QTRXScanParameters::autoStartFirstPage>, kSource,
     kOpenManagerFirst},
    {"SetCMS", SetCMS, kSource, kOpenManagerFirst},
    {"StartFromScanner", StartFromScanner, kSource, kOpenManagerFirst},
    {"CanStartFromScanner", getCapability<&QTRXCapabilities::startFromScannerSupported>, kSource,
     kOpenTwainFirst},
    {"SupportAnotherPage", setFlag<&QTRXScanParameters::anotherPage>, kSource, kOpenManagerFirst},
    {"CanSupportAnotherPage", getCapability<&QTRXCapabilities::anotherPageSupported>, kSource,
     kOpenTwainFirst},
    {"SetLoginPassword", SetLoginPassword, kDsm, kOpenKfFirst},
    {"IsAuthSupported", getCapability<&QTRXCapabilities::authenticationSupported>, kSource,
     kOpenKfFirst},
    {"GetAccountingModes", ListAccountingModes, kSource, kOpenKfFirst},
});

// A refused page function returns the same nil and number as one that failed, so a script can
// treat both alike.
Reply refuse(Refusal refusal) {
  if (refusal == Refusal::Nothing) return Reply(Status::Fail);
  return refusal == Refusal::False ? trueIf(false) : withoutPage(Outcome::Failed);
}

}  // namespace plugin
