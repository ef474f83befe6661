#include "simulator/inquiry.h"

#include <algorithm>

#include "simulator/frame.h"
#include "simulator/resolution.h"

namespace simulator {
namespace {

namespace basic {
constexpr Range kName{4, 32};
constexpr Field kLowResolutions{36, 2};
constexpr Field kScannerType{38};
constexpr Field kCompositions{39};
constexpr Field kMaxWidth{40, 4};
constexpr Field kMaxLength{44, 4};
constexpr Field kColorStructure{49};
constexpr Field kCompressions{50};
constexpr Field kDocumentStatus{53};
constexpr Field kHighResolutions{55};
constexpr Field kFeederLength{56, 4};
constexpr Field kFlatbedLength{60, 4};
constexpr Field kFirmware{64, 2};
constexpr Field kFeatures{68};

enum ScannerType : uint8_t {
  SheetLine = 0x02,
  Flatbed = 0x04,
  DuplexPath = 0x08,
  DuplexSide = 0x10,
  StartFromScanner = 0x40,
  PageCount = 0x80,
};
enum Composition : uint8_t { LineArt = 0x01, Halftone = 0x02, Gray8 = 0x08, Rgb24 = 0x20 };
enum DocumentStatus : uint8_t { NotLoaded = 1, Loaded = 2 };
enum Feature : uint8_t {
  ExtendedInquiry = 0x01,
  Encryption = 0x02,
  Authentication = 0x04,
  Timeout = 0x08,
  ExtendedWindow = 0x10,
};
constexpr uint16_t kFirmwareVersion = 0x0100;
}  // namespace basic

namespace extended {
constexpr Field kBrightness{9};
constexpr Field kContrast{10};
constexpr Field kSharpness{11};
constexpr Field kRotation{14};
constexpr Field kUpright{15};
constexpr Field kKeySize{17};
constexpr Field kLoginKinds{18};
constexpr Field kAnotherPage{32};
constexpr Field kDefaultResolution{43};

struct ModeFields {
  Field flatbedResolutions, feederResolutions, rotationThreshold;
};
// Colour, grey, bi-level.
constexpr ModeFields kModes[] = {
    {{27, 2}, {29, 2}, {31}}, {{33, 2}, {35, 2}, {37}}, {{38, 2}, {40, 2}, {42}}};

constexpr uint8_t kNormalLevel = 100;
constexpr uint8_t kNormalSharpness = 4;
constexpr unsigned kDefaultDpi = 300;
}  // namespace extended

constexpr unsigned when(bool condition, unsigned bits) { return condition ? bits : 0; }

template <typename Enum>
constexpr unsigned bitOf(Enum value) {
  return 1u << static_cast<unsigned>(value);
}

template <typename T>
uint32_t bitsOf(const std::vector<unsigned>& dpis, T Resolution::*column) {
  uint32_t bits = 0;
  for (const unsigned dpi : dpis) bits |= resolutionWith(&Resolution::dpi, dpi).*column;
  return bits;
}

uint8_t codeOf(unsigned dpi) { return resolutionWith(&Resolution::dpi, dpi).extendedInquiryCode; }

}  // namespace

Bytes inquiryReply(const Settings& settings, bool paperInFeeder) {
  using namespace basic;
  const Model& model = settings.model;
  Bytes reply = goodReply(Opcode::Inquiry, Message::Info);
  kName.set(reply, Bytes(model.name.begin(), model.name.end()));
  kFirmware.set(reply, kFirmwareVersion);

  const uint32_t resolutions = bitsOf(model.resolutions, &Resolution::inquiryBit);
  kLowResolutions.set(reply, resolutions);
  kHighResolutions.set(reply, resolutions >> 16);
  kCompositions.set(reply, LineArt | Halftone | Gray8 | Rgb24);
  kColorStructure.set(reply, settings.coding.colorPlanes);
  kCompressions.set(reply, bitOf(Compression::None) |
                               when(settings.coding.jbig.has_value(), bitOf(Compression::Jbig)) |
                               when(settings.coding.jpeg.has_value(), bitOf(Compression::Jpeg)));

  kScannerType.set(reply, when(model.flatbed, Flatbed) | when(model.feeder, SheetLine) |
                              when(model.feeder && model.duplex, DuplexPath | DuplexSide) |
                              when(model.panelStart, StartFromScanner) |
                              when(model.pageCount, PageCount));
  const uint32_t flatbedLength = when(model.flatbed, model.flatbedLength);
  const uint32_t feederLength = when(model.feeder, model.feederLength);
  kMaxWidth.set(reply, model.width);
  kMaxLength.set(reply, std::max(flatbedLength, feederLength));
  kFlatbedLength.set(reply, flatbedLength);
  kFeederLength.set(reply, feederLength);
  kDocumentStatus.set(reply, paperInFeeder || !model.feeder ? Loaded : NotLoaded);

  kFeatures.set(reply, when(model.extendedInquiry, ExtendedInquiry) |
                           when(settings.security.encryptBlocks, Encryption) |
                           when(settings.security.account.has_value(), Authentication) |
                           when(model.keepAlive, Timeout) |
                           when(model.extendedWindow, ExtendedWindow));
  return reply;
}

Bytes extendedInquiryReply(const Settings& settings) {
  using namespace extended;
  const Model& model = settings.model;
  Bytes reply = goodReply(Opcode::ExtendedInquiry, Message::Info);
  kBrightness.set(reply, kNormalLevel);
  kContrast.set(reply, kNormalLevel);
  kSharpness.set(reply, kNormalSharpness);
  kRotation.set(reply, model.rotation);
  kUpright.set(reply, model.rotation != Rotation::None);
  kAnotherPage.set(reply, model.anotherPage);
  kDefaultResolution.set(reply, codeOf(kDefaultDpi));

  const auto resolutionsOf = [&](Source source) {
    return bitsOf(model.resolutionsOf(source), &Resolution::extendedInquiryBit);
  };
  for (const ModeFields& mode : kModes) {
    mode.flatbedResolutions.set(reply, when(model.flatbed, resolutionsOf(Source::Flatbed)));
    mode.feederResolutions.set(reply, when(model.feeder, resolutionsOf(Source::Feeder)));
    mode.rotationThreshold.set(
        reply, when(model.rotation == Rotation::Mixed, codeOf(model.mixedRotationDpi)));
  }

  kKeySize.set(reply, settings.security.keySize);
  if (settings.security.account) {
    unsigned kinds = 0;
    for (const LoginKind kind : settings.security.account->kinds) kinds |= bitOf(kind);
    kLoginKinds.set(reply, kinds);
  }
  return reply;
}

}  // namespace simulator
