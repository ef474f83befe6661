// Any sequence of calls to the two image classes, with buffers of exactly the promised sizes.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>

#include "kf/image_resample.h"
#include "kf/image_transform.h"
#include "support/bytes.h"

namespace {

using test::Bytes;

constexpr uint32_t kFailed = 0xFFFFFFFF;
// Counts pixels in isSmall() but bytes in resample().
constexpr uint64_t kLargestBuffer = 1 << 18;

void require(bool holds) {
  if (!holds) std::abort();
}

// Mostly small, and sometimes anything.
uint32_t number(FuzzedDataProvider& input) {
  // 240 of the 256 byte values are used as they are; the other 16 fetch a full 32-bit number.
  const uint8_t small = input.ConsumeIntegral<uint8_t>();
  return small < 0xF0 ? small : input.ConsumeIntegral<uint32_t>();
}

// Half of the changes keep width and depth and alter only the height, so that consecutive calls
// can pass strips of one image.
struct Image {
  void change(FuzzedDataProvider& input) {
    if (input.ConsumeBool()) {
      width = number(input);
      depth = input.PickValueInArray({1, 8, 24, 16});
    }
    height = number(input);
  }

  bool isSmall() const { return uint64_t{width} * height <= kLargestBuffer; }

  // Padded lines each start on a whole byte. With 4 lines of 3 pixels at 1 bit, that takes 4
  // bytes, while unpadded the 12 bits fit in 2. Call it only after isSmall(), since the size is
  // allocated as it is.
  Bytes pixels(bool padded) const {
    const uint64_t lineBits = uint64_t{width} * depth;
    return test::noise(padded ? (lineBits + 7) / 8 * height : (lineBits * height + 7) / 8, height);
  }

  uint32_t width = 24;
  uint32_t height = 0;
  uint32_t depth = 8;
};

void resample(CImageResample& resampler, uint32_t method, const Image& image, FilterStage stage) {
  IMAGEtagSIZE promised = {};
  // Without buffers the call only announces the size, so even huge dimensions can be tried here
  // before isSmall() stops them.
  const uint32_t bytes =
      resampler.Apply(image.width, image.height, image.depth, nullptr, stage, nullptr, &promised);
  if (!image.isSmall() || (bytes != kFailed && bytes > kLargestBuffer)) return;

  const Bytes source = image.pixels(method == rmExponentH);
  // A call that announces no output still gets one zero byte, which shows below whether something
  // was written after all.
  Bytes target(bytes == kFailed || bytes == 0 ? 1 : bytes);
  IMAGEtagSIZE size = {};
  require(resampler.Apply(image.width, image.height, image.depth, source.data(), stage,
                          target.data(), &size) == bytes);
  require(size.width == promised.width && size.height == promised.height);
  if (bytes == kFailed || bytes == 0) require(target[0] == 0);
}

// What one transform does, its inverse undoes.
void transform(FuzzedDataProvider& input, const Image& image) {
  using T = CImageTransform;
  constexpr std::pair<decltype(&T::Rotate90), decltype(&T::Rotate90)> kInverses[] = {
      {T::Rotate90, T::Rotate270},
      {T::Rotate180, T::Rotate180},
      {T::VerticalFlip, T::VerticalFlip},
      {T::HorizontalFlip, T::HorizontalFlip}};
  const auto [there, back] = input.PickValueInArray(kInverses);
  const uint32_t bytes = there(image.width, image.height, image.depth, nullptr, nullptr);
  if (!image.isSmall() || bytes == kFailed) return;

  const Bytes source = image.pixels(true);
  Bytes changed(bytes);
  require(there(image.width, image.height, image.depth, source.data(), changed.data()) == bytes);
  Bytes restored = source;
  // Only Rotate90 and Rotate270 form a pair of different functions, and they swap the sides: a 24
  // by 10 image has to be turned back as 10 by 24.
  const bool turned = there != back;
  back(turned ? image.height : image.width, turned ? image.width : image.height, image.depth,
       changed.data(), restored.data());
  require(restored == source);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  CImageResample resampler;
  tagRESAMPLEINFO info = {};
  Image image;
  // The resampler, info and image outlive each call, so state carries over, and a resampling may
  // come before the first Create().
  for (int calls = 0; calls < 16 && input.remaining_bytes() > 0; ++calls) {
    const uint32_t choice = input.ConsumeIntegralInRange(0, 5);
    if (choice == 5) {
      info = {input.ConsumeIntegralInRange(0u, 5u),
              number(input),
              number(input),
              {number(input)},
              number(input)};
      resampler.Create(&info);
      continue;
    }
    image.change(input);
    choice == 4 ? transform(input, image)
                : resample(resampler, info.method, image, FilterStage{choice});
  }
  return 0;
}
