// What kind of scanner is simulated, and what lies in it.
#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "simulator/blocks.h"
#include "simulator/page/document.h"
#include "simulator/wire.h"

namespace simulator {

// Who turns a document that lies upright.
enum class Rotation : uint8_t { None = 0, Device = 1, Host = 2, Mixed = 3 };

// What the inquiries tell.
struct Model {
  const std::vector<unsigned>& resolutionsOf(Source source) const {
    const auto& own = source == Source::Flatbed ? flatbedResolutions : feederResolutions;
    return own.empty() ? resolutions : own;
  }

  std::string name = "Kelvane Simulator";  // vendor, a blank, product
  bool flatbed = true;
  bool feeder = true;
  bool duplex = true;

  // In 1/1200 inch. A host that sets no scan area gets all of this, so small ones make small pages.
  uint32_t width = 10200;
  uint32_t flatbedLength = 14040;
  uint32_t feederLength = 16800;

  std::vector<unsigned> resolutions{75, 100, 150, 200, 300, 600, 1200};
  std::vector<unsigned> flatbedResolutions{};  // some of the above; empty: all
  std::vector<unsigned> feederResolutions{};

  bool extendedInquiry = true;
  bool extendedWindow = true;
  bool keepAlive = true;
  bool pageCount = true;
  bool panelStart = true;
  bool anotherPage = false;

  // With any but None the documents lie upright, and the host sees widths and lengths exchanged.
  // Pages that the host must turn are sent a quarter turn clockwise. Needs both extended commands.
  Rotation rotation = Rotation::None;
  unsigned mixedRotationDpi = 300;  // Mixed leaves the resolutions above this to the host

  uint8_t sensorVendor = 0;
};

struct Paper {
  unsigned sheets = 3;  // in the feeder; the flatbed has one page for each job or panel start
  bool refill = false;  // when a job ends, as many lie there again, and numbers start at 1

  // Back sides arrive upside down, for a host that is set to long-edge duplex.
  bool longEdge = false;

  unsigned lengthPercent = 100;  // of the lines that the window asks for
  uint8_t noise = 0;             // see PageDesign

  // When not 0, pages repeat after so many, and their blocks are coded once and kept: from then on
  // the host never waits. (Encrypted blocks are kept for as long as their key.)
  unsigned distinctPages = 0;

  // Must give an image of the design's size and mode, the same each time, on any thread.
  std::function<Image(const PageDesign&)> draw = drawPage;
};

struct Account {
  std::string user = "alice";
  std::string password = "secret";
  // The PinCode kind has no user; IdOnly and Token have no password.
  std::vector<LoginKind> kinds{LoginKind::Accounting, LoginKind::IdOnly, LoginKind::Token,
                               LoginKind::PinCode};
  LoginResult result = LoginResult::Success;  // for the right user and password
};

enum class KeySize : uint8_t { Aes128 = 0, Aes256 = 1 };

// What is wrong with the public key that the scanner sends.
enum class KeyFlaw { None, OverlongLength, OffCurve };

using Iv = std::array<uint8_t, 16>;

// A window is refused with State::SecurityError until the host has done what is asked here.
struct Security {
  bool encryptBlocks = false;
  std::optional<Account> account{};  // a login is wanted
  KeySize keySize = KeySize::Aes128;
  KeyFlaw keyFlaw = KeyFlaw::None;
  Iv iv{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
};

// Waits are counted in the host's questions, so that they hold on any clock. Only the pace is real
// time.
struct Timing {
  std::chrono::microseconds pageTime{0};  // the pace: spread over a page's blocks

  unsigned warmUpRounds = 0;                   // so many RESERVEs are answered "warming up"
  std::chrono::milliseconds warmUpTime{1000};  // and announce this

  // Somebody presses Start after so many CHECK START EVENTs in vain; without it, only
  // Scanner::pressStart does.
  std::optional<unsigned> pressStartAfter{};
};

struct Settings {
  std::string address{};  // IPv4; empty: any free one in 127.0.0.0/8
  Model model{};
  Paper paper{};
  Coding coding{};
  Security security{};
  Timing timing{};
  bool keepRecord = true;  // without it, memory does not grow with the job
};

}  // namespace simulator
