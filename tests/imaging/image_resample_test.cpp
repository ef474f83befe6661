/*
 * Feeds images to CImageResample band by band and compares the result with pictures computed the
 * slow, obvious way. Resampler is the test's view of the class: feed asks for the size and then
 * fills a buffer, answerTo covers calls that must not write. The resampler keeps state between
 * bands, such as a held line or a fraction of a line, so stages must come in the order first,
 * middle, last. expectInBands runs that order over different cuts of one image, and all cuts must
 * give the same lines.
 */
#include "kf/image_resample.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/picture.h"

namespace {

using test::Bytes;
using test::Picture;

constexpr uint32_t kFailed = 0xFFFFFFFF;
// Fills targets beforehand, so that spare bits and refused calls show whether anything was
// written.
constexpr uint8_t kUnused = 0x55;

class Resampler : public CImageResample {
 public:
  explicit Resampler(tagRESAMPLEINFO info) { EXPECT_EQ(Create(&info), 1); }
  Resampler(uint32_t method, uint32_t exponent) : Resampler({method, 0, 0, {exponent}, 0}) {}

  using CImageResample::CopyPixels8bpp;
  using CImageResample::CreatePixels8bpp;

  // As a caller would: asks for the size, twice over, and then fills a buffer of just that size.
  Bytes feed(uint32_t width, uint32_t height, uint32_t depth, const Bytes& band,
             FilterStage stage) {
    size = {};
    const uint32_t bytes = Apply(width, height, depth, band.data(), stage, nullptr, &size);
    // Asking again gives the same answer, so a question without a target must not use up the band.
    EXPECT_EQ(Apply(width, height, depth, band.data(), stage, nullptr, nullptr), bytes);
    // ASSERT macros need a function that returns void; the exception ends the test here instead.
    if (bytes == kFailed) throw std::runtime_error("the band was refused");
    // At least one byte, since the data() of an empty vector may be null and a null target would
    // make the call a mere question. The band would then not be taken in.
    Bytes target(std::max(bytes, 1u), kUnused);
    EXPECT_EQ(Apply(width, height, depth, band.data(), stage, target.data(), nullptr), bytes);
    target.resize(bytes);
    return target;
  }

  // For calls that must not write.
  uint32_t answerTo(uint32_t width, uint32_t height, uint32_t depth, FilterStage stage) {
    const Bytes band(256);
    uint8_t target = kUnused;
    const uint32_t answer = Apply(width, height, depth, band.data(), stage, &target, nullptr);
    EXPECT_EQ(target, kUnused);
    return answer;
  }

  IMAGEtagSIZE size = {};
};

// Slow model of an enlargement in one direction. Grey and colour are mixed by distance: between 0
// and 100 with factor 4, position 1 gives (0 * 3 + 100 * 1) / 4 = 25. Bits are repeated, and past
// the edge the last sample counts as its own neighbour.
Picture stretched(const Picture& source, uint32_t factor, bool across) {
  return Picture::of(
      source.width * (across ? factor : 1), source.height * (across ? 1 : factor), source.depth,
      [&](uint32_t x, uint32_t y, uint32_t c) {
        const uint32_t at = across ? x : y;
        const auto sample = [&](uint32_t i) {
          return across ? source.at(std::min(i, source.width - 1), y, c)
                        : source.at(x, std::min(i, source.height - 1), c);
        };
        const uint32_t step = source.depth == 1 ? 0 : at % factor;
        return (sample(at / factor) * (factor - step) + sample(at / factor + 1) * step) / factor;
      });
}

Picture enlarged(const Picture& source, uint32_t method, uint32_t factor) {
  if (method != rmExponent) return stretched(source, factor, method == rmExponentH);
  const bool acrossFirst = source.depth == 24;
  return stretched(stretched(source, factor, acrossFirst), factor, !acrossFirst);
}

// Feeds the source in bands of these heights and a last one, and compares each result with the next
// lines of `wanted`.
void expectInBands(Resampler& resampler, uint32_t method, const Picture& source,
                   std::vector<uint32_t> heights, const Picture& wanted) {
  // The last stage brings no lines of its own; it only asks for what is still held back.
  heights.push_back(0);
  uint32_t fed = 0;
  uint32_t produced = 0;
  for (size_t i = 0; i < heights.size(); ++i) {
    const FilterStage stage = i == 0 ? fsFirst : i + 1 < heights.size() ? fsMiddle : fsLast;
    const Bytes band = source.lines(fed, heights[i]).bytes(method == rmExponentH, 0xFF);
    const Bytes result = resampler.feed(source.width, heights[i], source.depth, band, stage);
    // Left behind by the size question in feed; the call that fills the buffer passes no size.
    const uint32_t lines = resampler.size.height;
    ASSERT_LE(produced + lines, wanted.height);
    ASSERT_TRUE(lines == 0 || resampler.size.width == wanted.width);
    ASSERT_EQ(result, wanted.lines(produced, lines).bytes(false, kUnused)) << "band " << i;
    fed += heights[i];
    produced += lines;
  }
  EXPECT_EQ(produced, wanted.height);
}

TEST(Enlargement, HoldsOneLineBackUntilTheLastStage) {
  Resampler resampler(rmExponent, 1);
  // Two lines come in but only the first can be completed, as the second still lacks its lower
  // neighbour. The 77 is (5 + 150) / 2, truncated.
  EXPECT_EQ(resampler.feed(2, 2, 8, {0, 100, 10, 201}, fsFirst),
            (Bytes{0, 50, 100, 100, 5, 77, 150, 150}));
  // Three more lines complete three: the held one and the first two of these, so 6 lines of 4
  // bytes.
  EXPECT_EQ(resampler.feed(2, 3, 8, Bytes(6, 30), fsMiddle).size(), 6u * 4);
  // A last stage that does bring a line yields nothing and leaves the held line for the empty last
  // band below.
  EXPECT_EQ(resampler.answerTo(2, 1, 8, fsLast), 0u);
  EXPECT_EQ(resampler.feed(2, 0, 8, {}, fsLast), Bytes(2 * 4, 30));
}

TEST(Enlargement, DoesNotDependOnHowTheImageIsCutIntoBands) {
  for (const uint32_t method : {rmExponent, rmExponentH, rmExponentV}) {
    for (const uint32_t exponent : {0, 1, 2, 3, 4}) {
      // One resampler serves all depths and widths, so each image must leave nothing behind that
      // disturbs the next.
      Resampler resampler(method, exponent);
      for (const uint32_t depth : {1, 8, 24}) {
        for (const uint32_t width : {1, 2, 3, 37, 40}) {
          // The vertical method refuses packed lines that do not fill whole bytes.
          if (method == rmExponentV && depth == 1 && width % 8 != 0) continue;
          SCOPED_TRACE(testing::Message()
                       << method << ' ' << exponent << ' ' << depth << ' ' << width);
          const Picture source = Picture::random(width, 6, depth);
          const Picture wanted = enlarged(source, method, 1 << exponent);
          expectInBands(resampler, method, source, {6}, wanted);
          expectInBands(resampler, method, source, {1, 1, 0, 4}, wanted);
        }
      }
    }
  }
}

TEST(Enlargement, StaysExactForLargeFactorsAndTakesTheExponentModulo32) {
  const Picture source = Picture::random(2, 2, 24);
  for (const uint32_t method : {rmExponentH, rmExponentV}) {
    // With exponent 9 the weighted sum reaches 255 * 512 = 130560, more than 16 bits hold.
    for (const uint32_t exponent : {8, 9}) {
      Resampler resampler(method, 32 + exponent);
      expectInBands(resampler, method, source, {2}, enlarged(source, method, 1 << exponent));
    }
  }
}

TEST(Enlargement, RefusesToContinueWhatItDoesNotHold) {
  for (const uint32_t method : {rmExponent, rmExponentV}) {
    Resampler resampler(method, 1);
    EXPECT_EQ(resampler.answerTo(8, 1, 8, fsMiddle), kFailed);
    resampler.feed(8, 1, 8, Bytes(8, 9), fsFirst);
    // A different width and then a different depth are refused, but neither refusal costs the held
    // line: the last stage below still delivers its 9.
    EXPECT_EQ(resampler.answerTo(16, 1, 8, fsMiddle), kFailed);
    EXPECT_EQ(resampler.answerTo(8, 0, 24, fsLast), kFailed);
    EXPECT_EQ(resampler.feed(8, 0, 8, {}, fsLast).at(0), 9);
    // The line has been handed out, so a second last stage has nothing to finish.
    EXPECT_EQ(resampler.answerTo(8, 0, 8, fsLast), kFailed);

    // An empty first band must not leave the image before it to be continued.
    resampler.feed(8, 1, 1, {0xF0}, fsFirst);
    EXPECT_EQ(resampler.answerTo(8, 0, 1, fsFirst), 0u);
    EXPECT_EQ(resampler.answerTo(8, 1, 1, fsMiddle), kFailed);
  }
}

TEST(Enlargement, OffersItsPixelFunctionsToSubclasses) {
  const Resampler resampler(rmExponent, 1);
  Bytes pixels = {101, 9, 0, 0, 0, 0};
  const Bytes bottom = {51, 201};
  resampler.CreatePixels8bpp(pixels.data(), bottom.data(), 3);
  // The new line starts at offset 3 and each half is truncated by itself: 101 / 2 + 51 / 2 = 50 +
  // 25 = 75, not 76.
  EXPECT_EQ(pixels, (Bytes{101, 9, 0, 75, 104, 0}));
  // Without a bottom line just the upper half remains, 50 and 4. CopyPixels8bpp, in contrast,
  // halves the whole sum: (101 + 51) / 2 = 76.
  resampler.CreatePixels8bpp(pixels.data(), nullptr, 3);
  resampler.CopyPixels8bpp(pixels.data(), 101, 51);
  EXPECT_EQ(pixels, (Bytes{101, 76, 0, 50, 4, 0}));
}

TEST(TwoThirds, KeepsShortBandsAndDropsWhatFillsNoBlock) {
  for (const uint32_t depth : {1, 24}) {
    const Picture source = Picture::random(depth == 1 ? 24 : 11, 14, depth);
    // Two results come from each block of three. Index 3 belongs to the block around 4 and leans
    // to its outer neighbour 5, with weight 2 to 1; bits take the outer neighbour alone.
    const auto mix = [depth](uint32_t index, auto sample) {
      const uint32_t middle = index / 2 * 3 + 1;
      const int outer = sample(index % 2 ? middle + 1 : middle - 1);
      return depth == 1 ? outer : (2 * outer + sample(middle)) / 3;
    };
    // Of 11 columns the last two fill no block, nor do the last two of 14 lines. Mixing goes
    // across first, then down, truncating both times.
    const Picture wanted = Picture::of(source.width / 3 * 2, 8, depth, [&](auto x, auto y, auto c) {
      return mix(y,
                 [&](auto row) { return mix(x, [&](auto at) { return source.at(at, row, c); }); });
    });
    Resampler resampler(rmTwoThirds, 0);
    expectInBands(resampler, rmTwoThirds, source, {14}, wanted);
    expectInBands(resampler, rmTwoThirds, source, {7, 1, 0, 6}, wanted);
    expectInBands(resampler, rmTwoThirds, source, {0, 1, 1, 1, 2, 9}, wanted);
  }
}

TEST(TwoThirds, TruncatesGreyByTheBlocksPlaceInTheBand) {
  // A separate pass makes 67 + 33 of 101, and 66 + 33 of 100; a joint pass loses nothing. Lines of
  // 2, 1 and 2 become 1, 0 and 1 apart across and then 0 together down; together across and apart
  // down they would become 1.
  Resampler resampler(rmTwoThirds, 0);
  // A band of a single block loses in both passes, from 101 to 100 to 99.
  EXPECT_EQ(resampler.feed(3, 3, 8, Bytes(9, 101), fsFirst), Bytes(4, 99));
  // Three blocks in one band, which end in 101, 100 and 0. For the last, a line of 2 gives 4 / 3 +
  // 2 / 3 = 1 and a line of 1 gives 0; down, (2 * 1 + 0) / 3 is 0.
  Bytes band(18, 101);
  band.insert(band.end(), {2, 2, 2, 1, 1, 1, 2, 2, 2});
  EXPECT_EQ(resampler.feed(3, 9, 8, band, fsMiddle),
            (Bytes{101, 101, 101, 101, 100, 100, 100, 100, 0, 0, 0, 0}));
  // Another width yields nothing, whereas another depth is an error.
  EXPECT_EQ(resampler.answerTo(6, 3, 8, fsMiddle), 0u);
  EXPECT_EQ(resampler.answerTo(3, 3, 24, fsMiddle), kFailed);
}

TEST(CustomRatio, InterpolatesWithinEachBand) {
  EXPECT_EQ(Resampler({rmCustom, 4, 1, {2}, 1}).feed(4, 1, 8, {10, 20, 30, 40}, fsFirst),
            (Bytes{10, 30}));
  // The centre is 87 although the mean of all four is 88: 0 and 51 give 25, 101 and 200 give 150,
  // and their mean is truncated once more.
  EXPECT_EQ(Resampler({rmCustom, 2, 2, {4}, 4}).feed(2, 2, 8, {0, 101, 51, 200}, fsFirst),
            (Bytes{0, 50, 101, 101, 25, 87, 150, 150, 51, 125, 200, 200, 51, 125, 200, 200}));
  EXPECT_EQ(Resampler({rmCustom, 2, 1, {4}, 1}).feed(2, 1, 24, {0, 10, 20, 100, 30, 21}, fsFirst),
            (Bytes{0, 10, 20, 50, 20, 20, 100, 30, 21, 100, 30, 21}));
  // The packed lines 101 and 010; a pixel half way between two takes the first.
  EXPECT_EQ(Resampler({rmCustom, 3, 2, {6}, 2}).feed(3, 2, 1, {0b101'010'00}, fsFirst),
            (Bytes{0b110011'01, 0b001100'01}));
}

TEST(CustomRatio, CarriesFractionsOfLinesFromBandToBand) {
  Resampler resampler({rmCustom, 1, 8, {1}, 6});
  for (int image = 0; image < 2; ++image) {
    EXPECT_EQ(resampler.feed(1, 1, 8, {1}, fsFirst), Bytes());
    EXPECT_EQ(resampler.feed(1, 2, 8, {2, 3}, fsMiddle), (Bytes{2, 3}));
    EXPECT_EQ(resampler.feed(1, 2, 8, {4, 5}, fsMiddle), Bytes{4});
    EXPECT_EQ(resampler.feed(1, 3, 8, {6, 7, 8}, fsMiddle), (Bytes{6, 7, 8}));
    EXPECT_EQ(resampler.feed(1, 0, 8, {}, fsLast), Bytes());
  }
}

TEST(CustomRatio, RepeatsTheEdgeOfABandThatIsNarrowerThanAnnounced) {
  // The ratio stays 400 to 4, so target pixel 1 already looks at position 100, far past the two
  // pixels given.
  EXPECT_EQ(Resampler({rmCustom, 400, 1, {4}, 1}).feed(2, 1, 8, {7, 9}, fsFirst),
            (Bytes{7, 9, 9, 9}));
}

TEST(ImageResample, RefusesWhatItCannotDo) {
  EXPECT_EQ(CImageResample().Apply(1, 1, 8, nullptr, fsFirst, nullptr, nullptr), kFailed);
  // Several sizes come to 2^32 or more, which in 32 bits could pass for a small or empty result.
  // Exponent 16 makes 65536 * 65536 bytes of one pixel; exponent 31 makes a line of 2 * 2^31
  // pixels, or 2 * 2^31 lines of the two that a first band of three completes.
  const struct {
    tagRESAMPLEINFO info;
    uint32_t width, height, depth;
  } cases[] = {
      {{5}, 8, 3, 8},
      {{rmTwoThirds}, 12, 3, 1},
      {{rmTwoThirds}, 16, 3, 1},
      {{rmExponentV, 0, 0, {1}}, 12, 3, 1},
      {{rmExponent, 0, 0, {16}}, 1, 2, 8},
      {{rmExponentH, 0, 0, {31}}, 2, 1, 1},
      {{rmExponentV, 0, 0, {31}}, 8, 3, 1},
      {{rmCustom, 0, 1, {1}, 1}, 1, 1, 8},
      {{rmCustom, 1, 0, {1}, 1}, 1, 1, 8},
      {{rmCustom, 1, 1, {1}, 0xFFFFFFFF}, 1, 2, 8},
      {{rmCustom, 1, 1, {65536}, 65536}, 1, 1, 8},
  };
  for (const auto& refused : cases) {
    EXPECT_EQ(
        Resampler(refused.info).answerTo(refused.width, refused.height, refused.depth, fsFirst),
        kFailed)
        << "case " << &refused - cases;
  }
  // Relies on the methods being numbered without a gap from rmTwoThirds to rmExponentV.
  for (uint32_t method = rmTwoThirds; method <= rmExponentV; ++method) {
    Resampler resampler({method, 1, 1, {1}, 1});
    uint8_t target = 0;
    EXPECT_EQ(resampler.answerTo(3, 3, 16, fsFirst), kFailed);
    EXPECT_EQ(resampler.answerTo(3, 3, 8, FilterStage{3}), kFailed);
    // An empty band is no error. A missing source is one as soon as there is a target to fill.
    EXPECT_EQ(resampler.answerTo(0, 3, 8, fsFirst), 0u);
    EXPECT_EQ(resampler.Apply(3, 3, 8, nullptr, fsFirst, &target, nullptr), kFailed);
  }
}

}  // namespace
