/*
 * Drives the plug-in through Lua scripts against a simulated scanner and compares what the host
 * gets with what the scanner served. Building a ScanRig starts the scanner, installs a key that
 * points to it and opens the manager; open() then opens a source, and scan() turns a Way into the
 * script calls it takes. imageOf() brings a host page into the simulator's pixel layout, so that
 * difference() can set it against served().
 */
#include "plugin/rig/scan_rig.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <lua.hpp>
#include <stdexcept>

namespace test {

using simulator::ColorMode;
using simulator::Image;

// The names stand in the order of the enumerators, which index them, and double as the script's
// method names in scan().
const char* nameOf(Way way) {
  constexpr const char* kNames[] = {"Acquire", "GetImage", "GetAllImages", "GetNextImage"};
  return kNames[int(way)];
}

simulator::Settings smallScanner() {
  return {.model = {.width = 1920, .flatbedLength = 2400, .feederLength = 2400},
          .coding = {.blockLines = 25}};
}

// `key` takes the scanner's address, so `scanner` has to stay declared before it.
RigSurroundings::RigSurroundings(const simulator::Settings& settings,
                                 const std::string& productName)
    : scanner(settings),
      key("Software\\kf tests", {{"MFG", "Kelvane"},
                                 {"SystemDeviceName", "Office scanner"},
                                 {"ProductName", productName},
                                 {"ConnectionType", 1u},
                                 {"Address", scanner.address()}}) {}

ScanRig::ScanRig(const simulator::Settings& settings, const std::string& productName,
                 host::LogLevel logLevel)
    : RigSurroundings(settings, productName), PluginHost(logLevel) {
  lua_pushstring(lua(), previews.path().string().c_str());
  lua_setglobal(lua(), "out");
  // The long brackets keep Lua from reading a backslash in the path as an escape.
  run("kf.SetAppKey([[" + key.path() + "]]) dsm = OpenDSM()");
  takeCallBacks();
}

void ScanRig::open(std::string_view setup) {
  // The assert turns a refused OpenSource into a script error, so that it reaches the throw below
  // as text.
  const std::string error = run("assert(dsm:OpenSource(1)) " + std::string(setup));
  if (!error.empty()) throw std::runtime_error(error);
  takeCallBacks();
}

std::string ScanRig::scan(Way way, std::string_view arguments) {
  const std::string argumentList = std::string("(").append(arguments) + ")";
  // GetNextImage takes no arguments; with that way they go to StartGetAllImages, whose answer ends
  // the scan unless it is "true".
  const std::string method = nameOf(way) + (way == Way::GetNextImage ? "()" : argumentList);
  const bool isPageByPage = way == Way::GetImage || way == Way::GetNextImage;

  if (way != Way::Acquire) call("InitTransfer()");
  std::string result = way == Way::GetNextImage ? call("StartGetAllImages" + argumentList) : "true";
  if (result == "true") {
    do {
      result = call(method);
    } while (isPageByPage && result == "page, 0");
  }
  if (way != Way::Acquire) call("CloseTransfer()");
  // An answer with pages is cut to what follows its last space: "page, 0" becomes "0", while "nil,
  // 0" stays whole.
  return result.find("page") == std::string::npos ? result : result.substr(result.rfind(' ') + 1);
}

Image ScanRig::served(size_t index) const {
  return scanner.uprightImage(scanner.pages().at(index));
}

Texts ScanRig::previewFiles() const {
  Texts names;
  for (const auto& file : std::filesystem::directory_iterator(previews.path())) {
    names.push_back(file.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

Image imageOf(const RasterSlab& page) {
  const bool isBilevel = page.Format() == ImageFormat::BlackWhite1;
  const ColorMode deep = page.Format() == ImageFormat::Rgb24 ? ColorMode::Color : ColorMode::Gray;
  Image image(page.Width(), page.Height(), isBilevel ? ColorMode::LineArt : deep);
  const uint8_t* lines = page.Lock(0, page.Height());
  // The copy is made in one piece, so the slab's lines must be packed as the simulator packs its
  // own.
  std::copy_n(lines, image.bytes.size(), image.bytes.begin());
  page.Unlock(lines);
  if (isBilevel) {
    // The simulator's 1 is black, and it leaves the bits after a line's last pixel 0.
    for (uint8_t& byte : image.bytes) byte = uint8_t(~byte);
    for (size_t line = 1; line <= image.height; ++line) {
      // A width of 13 leaves 3 spare bits, so the mask 0xF8 keeps the 5 pixels of the last byte.
      image.bytes[line * image.bytesPerLine() - 1] &= uint8_t(0xFF << (-image.width % 8));
    }
  }
  return image;
}

double difference(const Image& one, const Image& other) {
  if (one.width != other.width || one.height != other.height || one.mode != other.mode) {
    return INFINITY;
  }
  double sum = 0;
  for (size_t i = 0; i < one.bytes.size(); ++i) {
    // One differing bit of eight counts 255 / 8 = 31.875, which puts bilevel bytes on the same
    // scale as deeper samples.
    sum += isBilevel(one.mode) ? std::popcount(uint8_t(one.bytes[i] ^ other.bytes[i])) * 255.0 / 8
                               : std::abs(one.bytes[i] - other.bytes[i]);
  }
  return sum / double(one.bytes.size());
}

}  // namespace test
