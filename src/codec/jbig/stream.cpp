#include "codec/jbig/stream.h"

#include <algorithm>
#include <new>
#include <optional>
#include <utility>

#include "codec/size_limit.h"

namespace codec::jbig {
namespace {

// Any closer, and the adaptive pixel would be one that the template has already.
constexpr int kMinTwoLineOffset = 5;
constexpr int kMinThreeLineOffset = 3;

// A decision takes at most 15 bits, and stuffing may double them.
constexpr uint64_t kMaxBytesPerDecision = 4;
// Beside its pixels a line may take the start of a stripe and a decision on whether it is typical.
constexpr uint64_t kExtraDecisionsPerLine = 3;

// The marker that `bytes` start with; Stuffing for any coded byte, none when it cannot be told yet.
std::optional<Marker> leadingMarker(std::span<const uint8_t> bytes) {
  if (!bytes.empty() && bytes[0] != kEscape) return Marker::Stuffing;
  if (bytes.size() < kMarkerSize) return std::nullopt;
  return Marker{bytes[1]};
}

bool endsStripe(Marker marker) {
  return marker == Marker::StripeEnd || marker == Marker::StripeEndReset;
}

bool isFloating(Marker marker) { return marker >= Marker::Abort && marker <= Marker::Comment; }

}  // namespace

Stream::Stream(const Header& header, uint32_t lineReserve)
    : header_(header), lineReserve_(lineReserve), height_(header.height), lineDecoder_(header) {
  if (height_ != kUnknownHeight) image_.reserve(height_ * header_.bytesPerLine());
}

void Stream::append(std::span<const uint8_t> piece) {
  input_.erase(input_.begin(), input_.begin() + ptrdiff_t(position_));
  position_ = 0;
  input_.insert(input_.end(), piece.begin(), piece.end());
}

std::span<const uint8_t> Stream::decode() {
  const size_t start = image_.size();
  while (line_ < height_ && step()) {
  }
  // A new length may have come after lines that lie beyond it.
  if (line_ > height_) image_.resize(std::max(start, height_ * header_.bytesPerLine()));
  return std::span(image_).subspan(start);
}

bool Stream::step() {
  if (phase_ == Phase::Stopped) return false;
  if (commentBytesLeft_ != 0) return skipComment();
  return phase_ == Phase::InStripe ? decodeLine() : readBetweenStripes();
}

bool Stream::stop() {
  phase_ = Phase::Stopped;
  return false;
}

bool Stream::readBetweenStripes() {
  if (phase_ == Phase::AfterStripe) {
    findCodedBytes();
    position_ += std::exchange(codedBytes_, 0);
  }
  const auto marker = leadingMarker(unread());
  if (!marker) return false;
  if (phase_ == Phase::BeforeStripe && !isFloating(*marker)) {
    phase_ = Phase::InStripe;
    return true;
  }
  primitives::ByteReader fields(unread().subspan(kMarkerSize));
  if (!readMarker(*marker, fields)) return false;
  position_ += kMarkerSize + fields.position();
  return true;
}

bool Stream::readMarker(Marker marker, primitives::ByteReader& fields) {
  switch (marker) {
    case Marker::StripeEnd:
    case Marker::StripeEndReset:
      endStripe(marker);
      return true;
    case Marker::AdaptiveMove: {
      const uint32_t line = fields.u32();
      const auto offset = int8_t(fields.u8());
      fields.skip(1);  // the vertical offset
      if (fields.failed()) return false;
      moveAdaptivePixel(line, offset);
      return true;
    }
    case Marker::NewLength: {
      const uint32_t height = fields.u32();
      if (fields.failed()) return false;
      return setNewLength(height) || stop();
    }
    case Marker::Comment:
      commentBytesLeft_ = fields.u32();
      return !fields.failed();
    default:
      return stop();
  }
}

bool Stream::skipComment() {
  const auto count = uint32_t(std::min<size_t>(commentBytesLeft_, unread().size()));
  position_ += count;
  commentBytesLeft_ -= count;
  return commentBytesLeft_ == 0;
}

// An image can only become shorter.
bool Stream::setNewLength(uint32_t height) {
  awaitsNewLength_ = false;
  if (height > height_) return false;
  height_ = height;
  return true;
}

void Stream::moveAdaptivePixel(uint32_t line, int8_t offset) {
  const int minOffset = header_.twoLineTemplate ? kMinTwoLineOffset : kMinThreeLineOffset;
  const bool isAllowed = offset >= minOffset && offset <= header_.maxAdaptiveOffset;
  pendingOffset_ = isAllowed ? uint8_t(offset) : 0;
  pendingOffsetLine_ = line;
}

void Stream::endStripe(Marker marker) {
  phase_ = Phase::BeforeStripe;
  lineInStripe_ = 0;
  pendingOffsetLine_ = 0;
  if (marker == Marker::StripeEndReset) {
    // The lines above still feed the contexts, unlike in T.82: scanners code it this way.
    lineDecoder_.reset();
    adaptiveOffset_ = pendingOffset_ = 0;
  }
}

void Stream::findCodedBytes() {
  const auto bytes = unread();
  while (leadingMarker(bytes.subspan(codedBytes_)) == Marker::Stuffing) {
    if (bytes[codedBytes_] == kEscape) codedBytes_ += kMarkerSize;
    const auto escape = std::find(bytes.begin() + ptrdiff_t(codedBytes_), bytes.end(), kEscape);
    codedBytes_ = size_t(escape - bytes.begin());
  }
}

// Returns whether the stripe's coded data and its number of lines are all there. A new length may
// follow the end of the very stripe that it shortens, whose zeros would decode to spurious lines.
bool Stream::readAheadOfStripe() {
  findCodedBytes();
  auto ahead = unread().subspan(codedBytes_);
  auto marker = leadingMarker(ahead);
  if (!marker || !awaitsNewLength_) return marker.has_value();

  if (endsStripe(*marker)) {
    ahead = ahead.subspan(kMarkerSize);
    marker = leadingMarker(ahead);
    const bool isLastStripe = height_ - line_ <= header_.stripeLines - lineInStripe_;
    if (!marker) return isLastStripe && height_ != kUnknownHeight;
  }
  if (marker != Marker::NewLength) return true;
  primitives::ByteReader fields(ahead.subspan(kMarkerSize));
  const uint32_t height = fields.u32();
  if (fields.failed()) return false;
  setNewLength(height);
  return true;
}

bool Stream::decodeLine() {
  const bool inputIsComplete = readAheadOfStripe();
  if (line_ >= height_) return false;
  if (!makeRoomForLine()) return stop();
  if (lineInStripe_ == pendingOffsetLine_) adaptiveOffset_ = pendingOffset_;

  // A line whose bytes have not all arrived is undone, and decoded afresh when there are more.
  const uint64_t mostBytes = (header_.width + kExtraDecisionsPerLine) * kMaxBytesPerDecision;
  if (inputIsComplete || codedBytes_ >= mostBytes) {
    appendLine();
  } else {
    const LineDecoder before = lineDecoder_;
    appendLine();
    if (lineDecoder_.coder().ranOut()) {
      lineDecoder_ = before;
      image_.resize(image_.size() - header_.bytesPerLine());
      return false;
    }
  }

  const size_t usedBytes = codedBytes_ - lineDecoder_.coder().unreadBytes();
  position_ += usedBytes;
  codedBytes_ -= usedBytes;
  ++line_;
  if (++lineInStripe_ == header_.stripeLines) phase_ = Phase::AfterStripe;
  return true;
}

void Stream::appendLine() {
  const size_t size = header_.bytesPerLine();
  image_.resize(image_.size() + size);
  const std::span image(image_);
  Lines lines = {.current = image.last(size)};
  if (line_ >= 1) lines.above = image.last(2 * size).first(size);
  if (line_ >= 2) lines.twoAbove = image.last(3 * size).first(size);

  lineDecoder_.coder().setInput(unread().first(codedBytes_));
  if (lineInStripe_ == 0) lineDecoder_.coder().start();
  lineDecoder_.decode(lines, adaptiveOffset_);
}

bool Stream::makeRoomForLine() {
  const size_t size = header_.bytesPerLine();
  if (image_.size() + size <= image_.capacity()) return true;
  // Never less than doubling, or a long image would be copied over and over.
  const uint64_t wanted = uint64_t{line_} + std::max({lineReserve_, line_, uint32_t{1}});
  const uint64_t lines = std::min({wanted, uint64_t{height_}, kMaxDecodedSize / size});
  if (lines <= line_) return false;
  try {
    image_.reserve(size_t(lines) * size);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace codec::jbig
