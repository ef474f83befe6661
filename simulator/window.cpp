/*
 * Turns a host's window request into a Job, the reply to it, and the plan of each page. planJob
 * parses the request, settles source and compression, and gives nothing if the model cannot do the
 * job. windowReply then tells the host what was chosen, and planPage, called for each page taken,
 * fixes its size, number and turns. Lengths are in kUnitsPerInch until toPixels converts them at
 * the window's resolution.
 */
#include "simulator/window.h"

#include <algorithm>

#include "simulator/resolution.h"

namespace simulator {
namespace {

// In the request.
constexpr Field kMessage{4};
constexpr Field kWidth{5, 4};
constexpr Field kHeight{9, 4};
constexpr Field kXResolution{13};
constexpr Field kYResolution{14};
constexpr Field kLeft{15, 2};
constexpr Field kTop{17, 2};
constexpr Field kComposition{19};
constexpr Field kCompression{20};
constexpr Field kSource{23};
constexpr Field kPageCount{24};

// In the reply.
constexpr Field kFromFeeder{6};
constexpr Field kLines{8, 4};
constexpr Field kPixels{12, 4};
constexpr Field kCompressionUsed{17};
constexpr Field kSensorVendor{18};

enum class Composition : uint8_t { LineArt = 0, Halftone = 1, Gray = 3, Color = 5 };

constexpr uint32_t kUnitsPerHundredth = kUnitsPerInch / 100;
constexpr uint32_t kLongestSide = 65496;  // pixels: what both READ and JPEG can announce

// The high byte holds inches, the low byte hundredths: 0x0119 is 1.25 inches, or 1500 units at
// 1200 an inch.
uint32_t fromInchesAndHundredths(uint32_t field) {
  return (field >> 8) * kUnitsPerInch + (field & UINT8_MAX) * kUnitsPerHundredth;
}

// Rounds to the nearest pixel, in 64 bits because the product can pass 32. 10200 units at 300 dpi
// make 2550 pixels; 7 units at 75 dpi make 0, which fits refuses.
uint32_t toPixels(uint32_t units, unsigned dpi) {
  return static_cast<uint32_t>((uint64_t{units} * dpi + kUnitsPerInch / 2) / kUnitsPerInch);
}

std::optional<ColorMode> modeOf(Composition composition) {
  switch (composition) {
    case Composition::LineArt:
      return ColorMode::LineArt;
    case Composition::Halftone:
      return ColorMode::Halftone;
    case Composition::Gray:
      return ColorMode::Gray;
    case Composition::Color:
      return ColorMode::Color;
  }
  return std::nullopt;
}

// Checks only the message and the composition. An unknown resolution code becomes 0 dpi, which
// fits refuses unless the model lists it; hasSource refuses an unknown source, and compressionFor
// turns an unknown compression into None.
std::optional<Window> parseWindow(ByteView request) {
  const auto mode = modeOf(static_cast<Composition>(kComposition.get(request)));
  if (!mode || static_cast<Message>(kMessage.get(request)) != Message::Parameters) {
    return std::nullopt;
  }
  return Window{
      .left = fromInchesAndHundredths(kLeft.get(request)),
      .top = fromInchesAndHundredths(kTop.get(request)),
      .width = kWidth.get(request),
      .height = kHeight.get(request),
      .xDpi = resolutionWith(&Resolution::windowCode, kXResolution.get(request)).dpi,
      .yDpi = resolutionWith(&Resolution::windowCode, kYResolution.get(request)).dpi,
      .mode = *mode,
      .compression = static_cast<Compression>(kCompression.get(request)),
      .source = static_cast<Source>(kSource.get(request)),
      .pageCount = kPageCount.get(request),
  };
}

bool hasSource(const Model& model, const Job& job) {
  if (job.source == Source::Flatbed) return model.flatbed;
  return model.feeder && (job.source == Source::Feeder || (job.isDuplex() && model.duplex));
}

bool fits(const Model& model, const Job& job, bool upright) {
  // A host that finds the feeder empty asks for the flatbed's length.
  uint32_t maxWidth = model.width;
  uint32_t maxLength = job.source == Source::Flatbed
                           ? model.flatbedLength
                           : std::max(model.feederLength, model.flatbedLength);
  // The documents lie upright, so the host sees the two limits exchanged.
  if (upright) std::swap(maxWidth, maxLength);

  const auto& dpis = model.resolutionsOf(job.source);
  // The offset is 64 bits wide so that a huge size cannot wrap the sum round to a small one. Half
  // a hundredth, 6 units, is allowed on top: with a limit of 10200, 10206 passes and 10207 does
  // not.
  const auto sideFits = [&](uint64_t offset, uint32_t size, unsigned dpi, uint32_t limit) {
    // The host knows the limits only to the nearest hundredth of an inch.
    const uint32_t pixels = toPixels(size, dpi);
    return std::count(dpis.begin(), dpis.end(), dpi) > 0 &&
           offset + size <= limit + kUnitsPerHundredth / 2 && pixels > 0 && pixels <= kLongestSide;
  };
  const Window& window = job.window;
  return sideFits(window.left, window.width, window.xDpi, maxWidth) &&
         sideFits(window.top, window.height, window.yDpi, maxLength);
}

// JBIG serves only the bi-level modes and JPEG only the others. A mismatch is no error: the page
// goes uncompressed, and the reply says so.
Compression compressionFor(const Window& window, const Coding& coding) {
  const bool offered = isBilevel(window.mode)
                           ? window.compression == Compression::Jbig && coding.jbig
                           : window.compression == Compression::Jpeg && coding.jpeg;
  return offered ? window.compression : Compression::None;
}

bool leavesTurningToHost(const Model& model, const Window& window) {
  return model.rotation == Rotation::Host ||
         (model.rotation == Rotation::Mixed && window.xDpi > model.mixedRotationDpi);
}

}  // namespace

bool Job::isDuplex() const {
  return source == Source::DuplexShortEdge || source == Source::DuplexLongEdge;
}

std::optional<Job> planJob(ByteView request, const Settings& settings, bool upright,
                           bool paperInFeeder) {
  const Model& model = settings.model;
  const auto window = parseWindow(request);
  if (!window) return std::nullopt;

  // Auto takes the feeder when it has paper, and also when there is no flatbed to fall back on. An
  // explicit source is kept even if the feeder is empty; takePage is what finds no page then.
  const Source found = paperInFeeder || !model.flatbed ? Source::Feeder : Source::Flatbed;
  const Job job{.window = *window,
                .source = window->source == Source::Auto ? found : window->source,
                .compression = compressionFor(*window, settings.coding),
                .hostTurnsPages = upright && leavesTurningToHost(model, *window)};
  if (!hasSource(model, job) || !fits(model, job, upright)) return std::nullopt;
  return job;
}

// Announces the size that the window asks for. The byte rounding, length percentage and quarter
// turn of planPage do not show here.
Bytes windowReply(const Job& job, const Model& model) {
  Bytes reply = goodReply(Opcode::SetWindow, Message::Parameters);
  kFromFeeder.set(reply, job.source != Source::Flatbed);
  kLines.set(reply, toPixels(job.window.height, job.window.yDpi));
  kPixels.set(reply, toPixels(job.window.width, job.window.xDpi));
  kCompressionUsed.set(reply, job.compression);
  kSensorVendor.set(reply, model.sensorVendor);
  return reply;
}

ServedPage planPage(const Job& job, const Paper& paper, unsigned number, bool backSide) {
  const Window& window = job.window;
  PageDesign design{
      .width = toPixels(window.width, window.xDpi),
      .height = toPixels(window.height, window.yDpi),
      .mode = window.mode,
      .number = paper.distinctPages ? (number - 1) % paper.distinctPages + 1 : number,
      .noise = paper.noise,
  };
  // References into the design, so the changes below land in it. After a quarter turn, the upright
  // height runs along the lines that travel.
  uint32_t& pixelsSent = job.hostTurnsPages ? design.height : design.width;
  uint32_t& linesSent = job.hostTurnsPages ? design.width : design.height;
  // 2551 pixels become 2552. kLongestSide is itself a multiple of 8, so rounding up cannot pass
  // it.
  if (isBilevel(window.mode)) pixelsSent = (pixelsSent + 7) / 8 * 8;
  linesSent = std::max(linesSent * paper.lengthPercent / 100, 1u);

  // Either the paper or the job can ask for turned back sides; both together still make one half
  // turn. With the host's quarter turn that gives 3.
  const bool upsideDown = backSide && (paper.longEdge || job.source == Source::DuplexLongEdge);
  return {.number = number,
          .window = window,
          .design = design,
          .quarterTurns = (job.hostTurnsPages ? 1u : 0u) + (upsideDown ? 2u : 0u),
          .compression = job.compression};
}

}  // namespace simulator
