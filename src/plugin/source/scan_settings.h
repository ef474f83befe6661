// What a script asks of its scans, in the script's words and measures.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "plugin/scan_kit.h"

namespace plugin {

inline constexpr char kUnitName[] = "TWUN_INCHES";

double inchesOf(QTRXInches length);

// The settings last from OpenDSM to CloseDSM. A session takes them when it is opened. Names are
// compared exactly, and a setter that answers false has stored nothing.
struct ScanSettings {
  const char* ColorModeName() const;
  bool SetColorMode(std::string_view name);

  const char* PaperSourceName() const;
  bool SetPaperSource(std::string_view name);  // an unknown one writes its error key

  bool SetCMS(std::string_view intent);

  // Scans at `dpi` if the scanner offers it, and otherwise at the best resolution below.
  void SetResolution(uint32_t dpi, QTRXResolutionSet offered);

  // Its corner and size are from 0 to below 256 inches. An empty rectangle writes its error key.
  bool SetRectangle(double left, double top, double right, double bottom);

  // Unknown names stand for "ACCOUNTING" and "USER".
  void SetAccountingMode(std::string_view mode, std::string_view permission,
                         std::string_view userId, std::string_view password);
  void clearLogin() noexcept;

  QTRXScanParameters m_scanParameters;
  uint32_t m_requestedDpi = 300;  // pages are enlarged to this where a power of two gets them there
  bool m_rectangleSet = false;
  bool m_duplexLongEdge = false;   // the device is not told: the plug-in turns the backs itself
  bool m_backSide = false;         // the next page is the back of a sheet
  unsigned m_longEdgeChoices = 0;  // each says that the next page is a front
};

// What a scanner offers, by the names that the setters take.
std::vector<const char*> GetColorModes(const QTRXCapabilities& scanner);
std::vector<const char*> GetPaperSources(const QTRXCapabilities& scanner);
std::vector<const char*> GetAccountingModes(const QTRXCapabilities& scanner);

// 300 by 300 for anything that is not exactly one flag.
DotsPerInch ResolutionToDpi(QTRXResolution flag);

}  // namespace plugin
