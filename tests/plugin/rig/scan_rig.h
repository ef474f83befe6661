// The plug-in and a simulated scanner in one process, for tests, fuzz targets and benchmarks.
//
//   HastyClock clock;  // unless real pauses are wanted
//   ScanRig rig(smallScanner());
//   rig.open("dsm:SetPaperSource('ADF') dsm:SetResolution(100)");
//   rig.scan(Way::GetNextImage);                // "nil, 0"
//   difference(imageOf(*rig.pages()[0]), rig.served(0));
#pragma once

#include <string>
#include <string_view>

#include "plugin/rig/plugin_host.h"
#include "simulator/scanner.h"
#include "support/system_settings.h"
#include "support/temp_folder.h"

namespace test {

// The ways in which a script can get pages.
enum class Way { Acquire, GetImage, GetAllImages, GetNextImage };
inline constexpr Way kWays[] = {Way::Acquire, Way::GetImage, Way::GetAllImages, Way::GetNextImage};
const char* nameOf(Way way);

// Its pages are 1.6 by 2 inches, in blocks of 25 lines: at 100 dpi, eight blocks of 160 pixels.
simulator::Settings smallScanner();

// What a host needs to be there first.
struct RigSurroundings {
  RigSurroundings(const simulator::Settings& settings, const std::string& productName);

  simulator::Scanner scanner;
  InstalledKey key;  // records the scanner
  TempFolder previews;
};

// The script's globals: `dsm` is a handle of the open manager, and `out` the folder `previews`.
class ScanRig : public RigSurroundings, public PluginHost {
 public:
  explicit ScanRig(const simulator::Settings& settings,
                   const std::string& productName = "Kelvane Simulator",
                   host::LogLevel logLevel = host::LogLevel::Error);

  // Opens the source and runs `setup`, and forgets their callbacks. Throws when either fails.
  void open(std::string_view setup = "");

  // One call of Acquire, or a transfer up to the first call that brings no page or all of them.
  // Answers what that last call returned, as run() spells it, but without its pages.
  std::string scan(Way way, std::string_view arguments = "");

  // What the user should get for the page of this index among all that the scanner has begun.
  simulator::Image served(size_t index) const;

  // The names in the preview folder, sorted.
  Texts previewFiles() const;
};

simulator::Image imageOf(const RasterSlab& page);

// The mean distance between the samples of two images, from 0 to 255; infinite when they differ in
// size or mode.
double difference(const simulator::Image& one, const simulator::Image& other);

}  // namespace test
