/*
 * Turns a packed bi-level image into a stream: a header, then for each stripe its markers, its
 * coded bytes and a closing marker. Lines are unpacked one at a time into three rolling buffers,
 * whose pixels form the context under which the arithmetic coder takes each pixel. These buffers
 * carry over from stripe to stripe, as do the adaptive pixel's place and the typical-prediction
 * state unless a reset is asked for, so lines must be coded from top to bottom.
 */
#include "simulator/jbig/encoder.h"

#include <algorithm>
#include <utility>

#include "simulator/jbig/arithmetic_encoder.h"

namespace simulator {
namespace {

enum class Marker : uint8_t { SdNorm = 2, SdRst = 3, NewLen = 5, AtMove = 6, Comment = 7 };
constexpr uint8_t kEscape = 0xFF;

constexpr uint8_t kTwoLineOption = 0x40;
constexpr uint8_t kVariableLengthOption = 0x20;
constexpr uint8_t kTypicalPredictionOption = 0x08;

// The neighbours that make up a context: so many pixels of each line, the upper line in the upper
// bits. The adaptive pixel is the last of the line above.
struct Template {
  int twoAbove;  // ending at x + 1
  int above;     // ending at x + 2
  int current;   // ending at x - 1
  // The context under which predictLine() codes its one decision for a line. Pixels that happen to
  // form the same pattern share it.
  unsigned typicalContext;
};
// Both templates take ten pixels, 3 + 5 + 2 or 0 + 6 + 4, so a context stays below 1024 either
// way.
constexpr Template kThreeLines{3, 5, 2, 0x0E5};
constexpr Template kTwoLines{0, 6, 4, 0x195};

// A count of 0 gives an empty mask, which is how the two-line template drops the line two above.
constexpr unsigned lowBits(unsigned value, int count) { return value & ((1u << count) - 1); }

class Encoder {
 public:
  // The image and the options are referred to, not copied, so both must outlive the encoder. For
  // an image without lines the stripe length becomes 1 at least, since run() divides by it.
  Encoder(std::span<const uint8_t> bits, uint32_t width, uint32_t height,
          const JbigOptions& options)
      : bits_(bits),
        width_(width),
        height_(height),
        options_(options),
        stripeLines_(options.stripeLines ? options.stripeLines : std::max(height, 1u)),
        template_(options.twoLineTemplate ? kTwoLines : kThreeLines),
        twoAbove_(kMargin + width + kMargin),
        above_(twoAbove_),
        current_(twoAbove_) {}

  std::vector<uint8_t> run() && {
    writeHeader();
    // Rounds up, in 64 bits so that the sum cannot wrap: 1951 lines in stripes of 128 give 2078 /
    // 128 = 16 stripes, the last with 31 lines.
    const auto stripes =
        static_cast<uint32_t>((uint64_t{height_} + stripeLines_ - 1) / stripeLines_);
    for (uint32_t stripe = 0; stripe < stripes; ++stripe) {
      if (options_.newLength && options_.newLength->beforeStripe == stripe) writeNewLength();
      const uint32_t top = stripe * stripeLines_;
      writeStripe(top, top + std::min(stripeLines_, height_ - top));
    }
    if (options_.newLength && options_.newLength->beforeStripe >= stripes) {
      writeNewLength();
      write(Marker::SdNorm);
    }
    return std::move(out_);
  }

 private:
  // White pixels on either side of a line, as many as the adaptive pixel can reach.
  static constexpr size_t kMargin = UINT8_MAX;

  void write(Marker marker) {
    out_.push_back(kEscape);
    out_.push_back(static_cast<uint8_t>(marker));
  }

  void writeWord(uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
      out_.push_back(static_cast<uint8_t>(value >> shift));
    }
  }

  void writeHeader() {
    writeWord(0x00000100);  // layers 0 to 0, one plane
    writeWord(width_);
    writeWord(options_.newLength ? options_.newLength->announcedHeight : height_);
    writeWord(stripeLines_);
    uint32_t farthestMove = 0;
    for (const auto& move : options_.adaptiveMoves) {
      farthestMove = std::max<uint32_t>(farthestMove, move.second);
    }
    // The farthest move fills the top byte and the option flags the lowest; the two bytes between
    // stay zero.
    writeWord(farthestMove << 24 | (options_.twoLineTemplate ? kTwoLineOption : 0) |
              (options_.newLength ? kVariableLengthOption : 0) |
              (options_.typicalPrediction ? kTypicalPredictionOption : 0));
  }

  void writeNewLength() {
    write(Marker::NewLen);
    writeWord(height_);
  }

  void writeStripe(uint32_t top, uint32_t bottom) {
    if (options_.comment) {
      write(Marker::Comment);
      writeWord(static_cast<uint32_t>(options_.comment->size()));
      out_.insert(out_.end(), options_.comment->begin(), options_.comment->end());
    }
    for (uint32_t y = top; y < bottom; ++y) {
      if (const auto move = options_.adaptiveMoves.find(y); move != options_.adaptiveMoves.end()) {
        moveAdaptivePixel(y - top, move->second);
      }
      loadLine(y);
      // A typical line costs only the decision made in predictLine(). It has been loaded all the
      // same, because the lines below take their contexts from it.
      if (!predictLine()) encodeLine();
    }
    const auto coded = coder_.finishStripe();
    out_.insert(out_.end(), coded.begin(), coded.end());
    write(options_.resetAfterStripes ? Marker::SdRst : Marker::SdNorm);
    if (options_.resetAfterStripes) {
      coder_.resetContexts();
      adaptiveOffset_ = 0;
      wasTypical_ = false;
    }
  }

  void moveAdaptivePixel(uint32_t lineInStripe, uint8_t offset) {
    write(Marker::AtMove);
    writeWord(lineInStripe);
    out_.push_back(offset);
    out_.push_back(0);
    adaptiveOffset_ = offset;
  }

  void loadLine(uint32_t y) {
    // The two swaps move each line up by one without copying. The oldest buffer becomes the
    // current one, and its pixels are then overwritten; the margins are never written and stay
    // white.
    std::swap(twoAbove_, above_);
    std::swap(above_, current_);
    const size_t lineBytes = (size_t{width_} + 7) / 8;
    const uint8_t* packed = bits_.subspan(y * lineBytes, lineBytes).data();
    uint8_t* pixels = &current_[kMargin];
    for (uint32_t x = 0; x < width_; ++x) pixels[x] = packed[x / 8] >> (7 - x % 8) & 1;
  }

  // True when the line need not be coded.
  bool predictLine() {
    if (!options_.typicalPrediction) return false;
    // Compares the margins too, which are equal in all buffers. What is coded is whether this
    // answer is the same as for the line before, not the answer itself.
    const bool typical = current_ == above_;
    coder_.encode(template_.typicalContext, typical == std::exchange(wasTypical_, typical));
    return typical;
  }

  void encodeLine() {
    const uint8_t* twoAbove = &twoAbove_[kMargin];
    const uint8_t* above = &above_[kMargin];
    const uint8_t* current = &current_[kMargin];
    // An offset of 0 means the default place, two to the right on the line above. Otherwise the
    // pixel lies on the current line, and at x = 0 an offset of 255 reaches just the first byte of
    // the left margin.
    const uint8_t* adaptive = adaptiveOffset_ ? current - adaptiveOffset_ : above + 2;
    // Primed with pixel 0, because each step first shifts in the pixel at x + 1. The bits further
    // left start as 0, like the white margin.
    unsigned upper = twoAbove[0];
    unsigned middle = above[0];
    unsigned lower = 0;
    for (uint32_t x = 0; x < width_; ++x) {
      upper = lowBits(upper << 1 | twoAbove[x + 1], template_.twoAbove);
      middle = lowBits(middle << 1 | above[x + 1], template_.above - 1);
      // With three lines this joins 3 bits, 4 bits and the adaptive pixel; the 2 pixels to the
      // left follow below them.
      const unsigned linesAbove = upper << template_.above | middle << 1 | adaptive[x];
      coder_.encode(linesAbove << template_.current | lower, current[x]);
      lower = lowBits(lower << 1 | current[x], template_.current);
    }
  }

  const std::span<const uint8_t> bits_;
  const uint32_t width_;
  const uint32_t height_;
  const JbigOptions& options_;
  const uint32_t stripeLines_;
  const Template template_;

  // The order matters: the constructor sizes the first buffer and copies it into the other two.
  std::vector<uint8_t> twoAbove_, above_, current_;  // a byte for each pixel
  uint8_t adaptiveOffset_ = 0;
  bool wasTypical_ = false;
  ArithmeticEncoder coder_;
  std::vector<uint8_t> out_;
};

}  // namespace

std::vector<uint8_t> encodeJbig(std::span<const uint8_t> bits, uint32_t width, uint32_t height,
                                const JbigOptions& options) {
  return Encoder(bits, width, height, options).run();
}

}  // namespace simulator
