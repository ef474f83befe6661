#include "scan/protocol/window.h"

#include <algorithm>

#include "framework/base/format.h"
#include "scan/log.h"
#include "scan/names.h"

namespace KelvaneFramework::QTRXSDK::Inner {
namespace {

// The request. Sizes are in units of 1/1200 inch, but offsets in inches and hundredths.
constexpr Field<uint8_t> kMessageCode{4};
constexpr Field<uint32_t> kWidth{5};
constexpr Field<uint32_t> kLength{9};
constexpr Field<uint8_t> kXResolution{13};
constexpr Field<uint8_t> kYResolution{14};
constexpr Field<uint8_t> kXWhole{15};
constexpr Field<uint8_t> kXHundredths{16};
constexpr Field<uint8_t> kYWhole{17};
constexpr Field<uint8_t> kYHundredths{18};
constexpr Field<uint8_t> kComposition{19};
constexpr Field<uint8_t> kAskedCompression{20};
constexpr Field<uint8_t> kFlags{21};
constexpr Field<uint8_t> kBrightness{22};
constexpr Field<uint8_t> kAskedSource{23};
constexpr Field<uint8_t> kPageCount{24};

// The reply.
constexpr Field<uint8_t> kSource{6};
constexpr Field<uint32_t> kPixelHeight{8};
constexpr Field<uint32_t> kPixelWidth{12};
constexpr Field<uint8_t> kMirror{16};
constexpr Field<uint8_t> kCompression{17};
constexpr Field<uint8_t> kSensorVendor{18};

// A setting within kFlags. One that does not fit is sent as 0.
struct Bits {
  unsigned shift;
  uint32_t largest;

  uint32_t encode(auto value) const {
    return uint32_t(value) <= largest ? uint32_t(value) << shift : 0;
  }
  uint32_t decode(uint8_t flags) const { return flags >> shift & largest; }
};
constexpr Bits kQuality{0, 1};
constexpr Bits kIntent{1, 3};
constexpr Bits kBackgroundRemoval{3, 1};
constexpr Bits kDescreen{4, 1};
constexpr Bits kFringeRemoval{5, 1};
constexpr Bits kFwImageMode{6, 3};

// In each of these tables the first row also stands for all that is not listed.
template <typename T>
struct Code {
  T value;
  uint8_t code;
};
constexpr Code<uint32_t> kResolutionCodes[] = {
    {75, 0},  {100, 10}, {150, 2},   {200, 9},   {300, 5},
    {600, 7}, {1200, 8}, {2400, 11}, {4800, 12}, {9600, 13},
};
constexpr Code<QTRXImageMode> kCompositionCodes[] = {
    {QTRXImageMode::RGB, 5},
    {QTRXImageMode::LINEART, 0},
    {QTRXImageMode::HALF_TONE, 1},
    {QTRXImageMode::GRAY, 3},
};
constexpr Code<QTRXDocSource> kSourceCodes[] = {
    {QTRXDocSource::FLATBED, 0x40},
    {QTRXDocSource::ADF, 0x20},
    {QTRXDocSource::DUPLEX_SHORT_EDGE, 0x10},
    {QTRXDocSource::DUPLEX_LONG_EDGE, 0x11},
    {QTRXDocSource::AUTO, 0x80},
};

template <typename T, size_t N>
uint8_t encode(const Code<T> (&table)[N], T value) {
  const auto* row = std::ranges::find(table, value, &Code<T>::value);
  return (row != table + N ? row : table)->code;
}

template <typename T, size_t N>
T decode(const Code<T> (&table)[N], uint8_t code) {
  const auto* row = std::ranges::find(table, code, &Code<T>::code);
  return (row != table + N ? row : table)->value;
}

constexpr uint32_t kExactPercent = 1;
constexpr uint32_t kRoughPercent = 2;

bool isWithin(uint32_t percent, uint64_t a, uint64_t b) {
  const auto [low, high] = std::minmax(a, b);
  return (high - low) * 100 <= percent * low;
}

// The words in which each direction's size is complained about.
struct Direction {
  const char* tooSmall;
  const char* wrong;
  const char* rough;
};
constexpr Direction kAcross = {"Wrong Horizontal Pixel Size", "wrong Horizontal Pixel Size",
                               "rough Horizontal Pixel Size"};
constexpr Direction kAlong = {"wrong Vertical Pixel Size", "wrong Vertical Size",
                              "rough Vertical Pixel Size"};

bool sizeAgrees(const Direction& direction, uint32_t pixels, uint32_t expected) {
  if (pixels <= 1) {
    KF_SCAN_LOG(Error, "ERROR: SET WINDOW PARAMETERS %ts (%d)", direction.tooSmall, pixels);
    return false;
  }
  if (!isWithin(kRoughPercent, pixels, expected)) {
    KF_SCAN_LOG(Error, "ERROR: SET WINDOW PARAMETERS %ts (%d != %d)", direction.wrong, pixels,
                expected);
    return false;
  }
  if (!isWithin(kExactPercent, pixels, expected)) {
    KF_SCAN_LOG(Warn, "WARNING: SET WINDOW PARAMETERS %ts (%d ~ %d)", direction.rough, pixels,
                expected);
  }
  return true;
}

void checkCompression(QTRXCompression compression) {
  using enum QTRXCompression;
  if (compression == UNSUPPORTED) {
    KF_SCAN_LOG(Error, "ERROR: SET WINDOW PARAMETERS wrong Compression Type (UNSUPPORTED)");
  } else if (compression != NO_COMPRESS && compression != JBIG && compression != JPEG_LOSSY) {
    KF_SCAN_LOG(Warn,
                "WARNING: SET WINDOW PARAMETERS suspicious Compression Type: '%ts' (not "
                "Uncompressed nor JBIG nor Lossy JPEG)",
                toText(compression));
  }
}

TKFString sizeText(uint32_t units) {
  return FormatVersion(uint8_t(units / QTRXInches::kUnitsPerInch),
                       uint8_t(units % QTRXInches::kUnitsPerInch / QTRXInches::kUnitsPerHundredth));
}

constexpr const char* kMirrorNames[] = {"NO_MIRROR", "REQUIRED"};

}  // namespace

QTRXSetWindowRequest::QTRXSetWindowRequest(const QTRXScanParameters& parameters,
                                           const Window& window)
    : QTRXRequest(Opcode::SetWindow) {
  set(kMessageCode, QTRXMessageCode::PARAMS);
  set(kWidth, window.area.width.units());
  set(kLength, window.area.length.units());
  set(kXResolution, encode(kResolutionCodes, window.resolution.x));
  set(kYResolution, encode(kResolutionCodes, window.resolution.y));
  set(kXWhole, window.area.x.whole);
  set(kXHundredths, window.area.x.hundredths);
  set(kYWhole, window.area.y.whole);
  set(kYHundredths, window.area.y.hundredths);
  set(kComposition, encode(kCompositionCodes, parameters.imageMode));
  set(kAskedCompression, window.compression);
  set(kFlags, kQuality.encode(parameters.quality) | kIntent.encode(parameters.cmsIntent) |
                  kBackgroundRemoval.encode(parameters.backgroundRemoval) |
                  kDescreen.encode(parameters.descreen) |
                  kFringeRemoval.encode(parameters.fringeRemoval) |
                  kFwImageMode.encode(parameters.fwImageMode));
  set(kBrightness, window.brightness);
  set(kAskedSource, encode(kSourceCodes, parameters.docSource));
  set(kPageCount, window.pageCount);
}

uint32_t QTRXSetWindowRequest::pixelWidth() const {
  return QTRXInches::fromUnits(get(kWidth)).pixels(decode(kResolutionCodes, get(kXResolution)));
}

uint32_t QTRXSetWindowRequest::pixelHeight() const {
  return QTRXInches::fromUnits(get(kLength)).pixels(decode(kResolutionCodes, get(kYResolution)));
}

void QTRXSetWindowRequest::log() const {
  const uint8_t flags = get(kFlags);
  const auto onOrOff = [&](Bits bits) { return bits.decode(flags) != 0 ? "ON" : "OFF"; };
  KF_SCAN_LOG(
      Trace,
      "SET WINDOW PARAMETERS: SET  \n"
      "   window offset in inches:[%ts, %ts]\n"
      "   window size in inches:  [%ts, %ts]\n"
      "   window size in pixels:  [%u, %u]\n"
      "   resolution X:           %ts\n"
      "   resolution Y:           %ts\n"
      "   image composition:      %ts\n"
      "   source type:            %ts\n"
      "   quality:                %ts\n"
      "   CMS:                    %ts\n"
      "   background removal:     %ts\n"
      "   descreen:               %ts\n"
      "   fringe removal:         %ts\n"
      "   fw image mode:          %ts\n"
      "   brightness:             %ts\n"
      "   compression:            %ts",
      FormatVersion(get(kXWhole), get(kXHundredths)).c_str(),
      FormatVersion(get(kYWhole), get(kYHundredths)).c_str(), sizeText(get(kWidth)).c_str(),
      sizeText(get(kLength)).c_str(), pixelWidth(), pixelHeight(),
      dotsPerInchToText(decode(kResolutionCodes, get(kXResolution))),
      dotsPerInchToText(decode(kResolutionCodes, get(kYResolution))),
      toText(decode(kCompositionCodes, get(kComposition))),
      toText(decode(kSourceCodes, get(kAskedSource))),
      kQuality.decode(flags) != 0 ? "QUALITY" : "SPEED",
      toText(QTRXCmsIntent(kIntent.decode(flags))), onOrOff(kBackgroundRemoval), onOrOff(kDescreen),
      onOrOff(kFringeRemoval), toText(QTRXFwImageMode(kFwImageMode.decode(flags))),
      toText(QTRXBrightness(get(kBrightness))), toText(QTRXCompression(get(kAskedCompression))));
}

QTRXDocSource QTRXSetWindowReply::docSource() const {
  const auto source = QTRXDocSource(get(kSource));
  return source <= QTRXDocSource::ADF ? source : QTRXDocSource::AUTO;
}

QTRXCompression QTRXSetWindowReply::compression() const {
  return std::min(QTRXCompression(get(kCompression)), QTRXCompression::UNSUPPORTED);
}

uint8_t QTRXSetWindowReply::sensorVendorId() const { return get(kSensorVendor); }

bool QTRXSetWindowReply::agreesWith(const QTRXSetWindowRequest& request) const {
  if (docSource() == QTRXDocSource::AUTO) {
    KF_SCAN_LOG(Warn, "ERROR: SET WINDOW PARAMETERS wrong Document Source (UNSUPPORTED)");
  }
  if (!sizeAgrees(kAcross, get(kPixelWidth), request.pixelWidth()) ||
      !sizeAgrees(kAlong, get(kPixelHeight), request.pixelHeight())) {
    return false;
  }
  if (get(kMirror) >= std::size(kMirrorNames)) {
    KF_SCAN_LOG(Warn, "ERROR: SET WINDOW PARAMETERS wrong Image Mirror value (UNSUPPORTED)");
  }
  checkCompression(compression());
  return true;
}

void QTRXSetWindowReply::log() const {
  KF_SCAN_LOG(Trace,
              "SET WINDOW PARAMETERS: RECEIVED  \n"
              "   mirror:                 %ts\n"
              "   document source:        %ts\n"
              "   compression:            %ts\n"
              "   sensor vendor ID:       %i",
              nameOf(get(kMirror), kMirrorNames, "UNSUPPORTED"),
              docSource() == QTRXDocSource::AUTO ? "UNSUPPORTED" : toText(docSource()),
              toText(compression()), sensorVendorId());
}

}  // namespace KelvaneFramework::QTRXSDK::Inner
