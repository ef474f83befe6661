/*
 * Decodes in two walks over the segments that follow the start marker. ParseHeader looks for the
 * first frame header with a usable mode, and its result stays in frame_ between calls. ImagePass
 * then walks the same segments again from the front, gathering tables until the scan can be
 * decoded into the output. Both walks rely on takeSegment, which shortens the stream it is given,
 * so each turn of their loops makes progress or ends them.
 */
#include "codec/jfif_decoder.h"

#include <optional>

#include "codec/jpeg/marker.h"
#include "codec/jpeg/scan.h"
#include "codec/jpeg/tables.h"
#include "codec/size_limit.h"
#include "primitives/byte_reader.h"

namespace ImgLib {
namespace {

using namespace codec::jpeg;
using Bytes = std::span<const uint8_t>;

struct Segment {
  Marker marker;
  Bytes body;
};

// Takes a segment off the front of `stream`. At least EOI must follow, so the last is refused.
std::optional<Segment> takeSegment(Bytes& stream) {
  constexpr size_t kLengthSize = 2;
  const auto marker = leadingMarker(stream);
  primitives::ByteReader reader(stream);
  reader.skip(kMarkerSize);
  const size_t length = reader.u16();
  // The length counts its own two bytes, so 67 announces a body of 65; below 2 the subtraction
  // would wrap.
  if (!marker || length < kLengthSize) return std::nullopt;
  const Bytes body = reader.take(length - kLengthSize);
  if (reader.remaining() == 0) return std::nullopt;
  stream = stream.last(reader.remaining());
  return Segment{*marker, body};
}

Frame ParseHeader(Bytes stream) {
  while (const auto segment = takeSegment(stream)) {
    if (segment->marker != Marker::BaselineFrame) continue;
    if (const Frame frame = readFrame(segment->body); frame.mode != Mode::None) return frame;
  }
  return {};
}

// One walk over a stream's segments, which decodes its scan on the way.
class ImagePass {
 public:
  ImagePass(const Frame& frame, Bytes stream, uint8_t* image)
      : frame_(frame), stream_(stream), image_(image) {}

  bool DecodeImage() {
    while (leadingMarker(stream_) != Marker::EndOfImage) {
      // A restart marker has no length field, so takeSegment would take the bytes after it for
      // one.
      if (startsWithRestart(stream_)) {
        stream_ = stream_.subspan(kMarkerSize);
      } else if (const auto segment = takeSegment(stream_); !segment || !ReadSegment(*segment)) {
        return false;
      }
    }
    return scanDecoded_;
  }

 private:
  bool ReadSegment(const Segment& segment) {
    switch (segment.marker) {
      case Marker::BaselineFrame:
        // A different frame is no error yet: ReadScan refuses it, and a later header may still set
        // this right.
        frameMatches_ = readFrame(segment.body) == frame_;
        return true;
      case Marker::QuantizationTables:
        return tables_.ReadDQT(segment.body);
      case Marker::HuffmanTables:
        return tables_.ReadDHT(segment.body);
      case Marker::RestartInterval:
        return ReadDRI(segment.body);
      case Marker::StartOfScan:
        return ReadScan(segment.body);
      default:
        return true;
    }
  }

  bool ReadDRI(Bytes body) {
    primitives::ByteReader reader(body);
    restartInterval_ = reader.u16();
    return !reader.failed();
  }

  bool ReadScan(Bytes header) {
    constexpr size_t kShortestRest = 1 + kMarkerSize;
    // A scan covers the whole image. More of them would cost a few bytes each, and seconds.
    if (scanDecoded_ || !frameMatches_ || stream_.size() < kShortestRest) return false;
    const auto scan = ReadSOS(header, frame_, tables_, restartInterval_);
    const auto rest = scan ? DecodeScan(*scan, stream_, image_) : std::nullopt;
    if (!rest) return false;
    // The walk resumes behind the coded data, where the next marker is expected.
    stream_ = *rest;
    scanDecoded_ = true;
    return true;
  }

  const Frame frame_;
  Bytes stream_;  // what is still to be read
  uint8_t* const image_;
  Tables tables_;
  uint16_t restartInterval_ = 0;
  bool frameMatches_ = false;
  bool scanDecoded_ = false;
};

}  // namespace

uint64_t CJFIFDecoder::Decode(Bytes stream, std::span<uint8_t> output) {
  if (leadingMarker(stream) != Marker::StartOfImage) return 0;
  const Bytes segments = stream.subspan(kMarkerSize);
  // With an output, a frame that is already known is kept, so the size the caller made room for
  // still holds.
  if (output.empty() || frame_.mode == Mode::None) frame_ = ParseHeader(segments);

  const uint64_t size = frame_.imageSize();
  if (output.empty() || size == 0) return size;
  // Checked before anything is written. The size needs 64 bits: 65535 * 65535 * 3 is about 12.9
  // billion.
  if (size > output.size() || size > codec::kMaxDecodedSize) return 0;
  return ImagePass(frame_, segments, output.data()).DecodeImage() ? size : 0;
}

}  // namespace ImgLib
