#include "plugin/source/scan_settings.h"

#include <algorithm>
#include <optional>

#include "plugin/glue/error_keys.h"
#include "plugin/glue/output.h"

namespace plugin {
namespace {

template <typename Value>
struct Named {
  const char* name;
  Value value;
};

constexpr char kShortEdge[] = "Duplex (ShortEdge)";
constexpr char kLongEdge[] = "Duplex (LongEdge)";

// Where a value has several names, the first is the one that is reported.
constexpr Named<QTRXImageMode> kColorModes[] = {
    {"TWPT_BW", QTRXImageMode::LINEART},
    {"TWPT_GRAY", QTRXImageMode::GRAY},
    {"TWPT_RGB", QTRXImageMode::RGB},
};
constexpr Named<QTRXDocSource> kPaperSources[] = {
    {"Flat", QTRXDocSource::FLATBED},
    {"ADF", QTRXDocSource::ADF},
    {kShortEdge, QTRXDocSource::DUPLEX_SHORT_EDGE},
    {kLongEdge, QTRXDocSource::DUPLEX_SHORT_EDGE},
    {"Duplex", QTRXDocSource::DUPLEX_SHORT_EDGE},
    {"Auto", QTRXDocSource::AUTO},
    {"AUTO", QTRXDocSource::AUTO},
};
constexpr Named<QTRXCmsIntent> kIntents[] = {
    {"DISABLED", QTRXCmsIntent::DISABLED},     {"PERCEPTUAL", QTRXCmsIntent::PERCEPTUAL},
    {"SATURATION", QTRXCmsIntent::SATURATION}, {"RELATIVE", QTRXCmsIntent::_RELATIVE},
    {"_RELATIVE", QTRXCmsIntent::_RELATIVE},
};
constexpr Named<QTRXAccountingMode> kAccountingModes[] = {
    {"ACCOUNTING", QTRXAccountingMode::ACCOUNTING},
    {"PINCODE", QTRXAccountingMode::ID_ONLY},
    {"PINCODE_PASSWORD", QTRXAccountingMode::PINCODE_PASSWORD},
};

constexpr double kInchesLimit = 256;  // the whole inches of a length are one byte

template <typename Value, size_t Count>
const char* nameOf(const Named<Value> (&names)[Count], Value value) {
  for (const Named<Value>& named : names) {
    if (named.value == value) return named.name;
  }
  return "";
}

template <typename Value, size_t Count>
bool store(const Named<Value> (&names)[Count], std::string_view name, Value& setting) {
  for (const Named<Value>& named : names) {
    if (named.name != name) continue;
    setting = named.value;
    return true;
  }
  return false;
}

// Rounds to hundredths without a carry: 2.996 becomes 2 inches and 100 hundredths.
QTRXInches packed(double inches) {
  const auto whole = uint8_t(inches);
  return {whole, uint8_t(((inches * 1000.0 + 5.0) / 1000.0 - whole) * 100.0)};
}

// None when nothing is offered.
std::optional<DotsPerInch> scanResolutionFor(uint32_t dpi, QTRXResolutionSet offered) {
  const DotsPerInch exact = {dpi, dpi};
  if (contains(offered, resolutionOf(exact))) return exact;

  std::optional<DotsPerInch> candidate;
  for (uint32_t flag = 1; flag != 0; flag <<= 1) {
    if (!contains(offered, QTRXResolution(flag))) continue;
    const DotsPerInch entry = ResolutionToDpi(QTRXResolution(flag));
    if (entry.x == dpi || entry.y == dpi) return entry;
    if (entry.x > dpi || entry.y > dpi) return candidate.value_or(entry);
    candidate = entry;
  }
  return candidate;
}

bool refuseArgument(const char* detail) {
  ErrorOutput(error_key::kBadArgument, detail);
  return false;
}

}  // namespace

double inchesOf(QTRXInches length) { return length.whole + length.hundredths / 100.0; }

const char* ScanSettings::ColorModeName() const {
  return nameOf(kColorModes, m_scanParameters.imageMode);
}

bool ScanSettings::SetColorMode(std::string_view name) {
  return store(kColorModes, name, m_scanParameters.imageMode);
}

const char* ScanSettings::PaperSourceName() const {
  if (m_scanParameters.docSource == QTRXDocSource::DUPLEX_SHORT_EDGE && m_duplexLongEdge) {
    return kLongEdge;
  }
  return nameOf(kPaperSources, m_scanParameters.docSource);
}

bool ScanSettings::SetPaperSource(std::string_view name) {
  if (!store(kPaperSources, name, m_scanParameters.docSource)) {
    return refuseArgument("Unknown the paper source");
  }
  if (name == kShortEdge) m_duplexLongEdge = false;
  if (name == kLongEdge) {
    m_duplexLongEdge = true;
    m_backSide = false;
    ++m_longEdgeChoices;
  }
  return true;
}

bool ScanSettings::SetCMS(std::string_view intent) {
  return store(kIntents, intent, m_scanParameters.cmsIntent);
}

void ScanSettings::SetResolution(uint32_t dpi, QTRXResolutionSet offered) {
  m_requestedDpi = dpi;
  if (const std::optional<DotsPerInch> scanned = scanResolutionFor(dpi, offered)) {
    m_scanParameters.xResolution = scanned->x;
    m_scanParameters.yResolution = scanned->y;
  }
}

bool ScanSettings::SetRectangle(double left, double top, double right, double bottom) {
  // Each test is put so that NaN fails it.
  if (!(right > left)) return refuseArgument("bad scan rectangle width");
  if (!(bottom > top)) return refuseArgument("bad scan rectangle height");
  for (const double inches : {left, top, right - left, bottom - top}) {
    if (!(inches >= 0 && inches < kInchesLimit)) return false;
  }

  m_scanParameters.areaX = packed(left);
  m_scanParameters.areaY = packed(top);
  m_scanParameters.areaWidth = packed(right - left);
  m_scanParameters.areaHeight = packed(bottom - top);
  m_rectangleSet = true;
  PLUGIN_LOG(Debug, "-- SetRectangle Length:%d.%02d", m_scanParameters.areaHeight.whole,
             m_scanParameters.areaHeight.hundredths);
  return true;
}

void ScanSettings::SetAccountingMode(std::string_view mode, std::string_view permission,
                                     std::string_view userId, std::string_view password) {
  clearLogin();
  store(kAccountingModes, mode, m_scanParameters.accountingMode);
  if (permission == "GROUP") m_scanParameters.permissionType = QTRXPermissionType::Group;
  m_scanParameters.userId = KelvaneFramework::TKFSecretString(userId);
  m_scanParameters.password = KelvaneFramework::TKFSecretString(password);
}

void ScanSettings::clearLogin() noexcept {
  m_scanParameters.accountingMode = QTRXAccountingMode::ACCOUNTING;
  m_scanParameters.permissionType = QTRXPermissionType::User;
  m_scanParameters.userId.clear();
  m_scanParameters.password.clear();
}

std::vector<const char*> GetColorModes(const QTRXCapabilities& scanner) {
  std::vector<const char*> names;
  for (const auto& [name, mode] : kColorModes) {
    const bool asHalftone =
        mode == QTRXImageMode::LINEART && scanner.supports(QTRXImageMode::HALF_TONE);
    if (scanner.supports(mode) || asHalftone) names.push_back(name);
  }
  return names;
}

std::vector<const char*> GetPaperSources(const QTRXCapabilities& scanner) {
  std::vector<const char*> names;
  for (const QTRXDocSource source : {QTRXDocSource::FLATBED, QTRXDocSource::ADF}) {
    if (scanner.supports(source)) names.push_back(nameOf(kPaperSources, source));
  }
  if (scanner.supports(QTRXDocSource::DUPLEX_SHORT_EDGE)) {
    names.push_back(kShortEdge);
    names.push_back(kLongEdge);
  }
  return names;
}

std::vector<const char*> GetAccountingModes(const QTRXCapabilities& scanner) {
  std::vector<const char*> names;
  for (const auto& [name, mode] : kAccountingModes) {
    if (scanner.supports(mode)) names.push_back(name);
  }
  return names;
}

DotsPerInch ResolutionToDpi(QTRXResolution flag) {
  return dotsPerInchOf(flag).value_or(DotsPerInch{300, 300});
}

}  // namespace plugin
