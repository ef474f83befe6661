/*
 * Checks the small value types of the scan interface against literal numbers: paper lengths,
 * resolution flags, and the texts of enumerations and flag sets. Lengths count in units of 1/1200
 * inch, and a resolution is a single bit. The name tests probe values on both sides of an
 * enumeration's end, so a value added there changes what they expect.
 */
#include <gtest/gtest.h>

#include "scan/data_type.h"
#include "scan/inches.h"
#include "scan/resolution.h"
#include "scan/settings.h"
#include "scan/status.h"

namespace KelvaneFramework::QTRXSDK {
namespace {

TEST(Inches, RoundToTheNearestHundredthWithoutCarryOrWrap) {
  // 8 inches take 9600 units; the remaining 600, at 12 to a hundredth, give 50.
  EXPECT_EQ(QTRXInches::fromUnits(10200), (QTRXInches{8, 50}));
  EXPECT_EQ(QTRXInches::fromUnits(14031), (QTRXInches{11, 69}));
  // 834 units past 11 inches are 69.5 hundredths and round up, where the 831 above are 69.25 and
  // round down.
  EXPECT_EQ(QTRXInches::fromUnits(14034), (QTRXInches{11, 70}));
  EXPECT_EQ(QTRXInches::fromUnits(2399), (QTRXInches{1, 100}));
  EXPECT_EQ((QTRXInches{1, 100}).units(), 2400u);
  // 256 inches are more than the type holds, so the result stops at its largest value.
  EXPECT_EQ(QTRXInches::fromUnits(256 * 1200), (QTRXInches{255, 99}));
  EXPECT_EQ((QTRXInches{8, 50}).pixels(75), 638u);
}

TEST(Resolutions, EachFlagIsNamedAfterItsDotsAndFoundByThem) {
  for (unsigned bit = 0; bit < 18; ++bit) {
    const auto flag = QTRXResolution(1u << bit);
    const DotsPerInch dots = dotsPerInchOf(flag).value();
    EXPECT_EQ(resolutionOf(dots), flag);
    EXPECT_EQ(QTRXResolutionToText(flag),
              std::string(dotsPerInchToText(dots.x)) + "x" + std::to_string(dots.y));
  }
  EXPECT_EQ(resolutionOf({600, 1200}), QTRXResolution(0x100));
  EXPECT_EQ(resolutionOf({123, 123}), QTRXResolution::UNDEFINED);
  // No bit, two bits at once, and the first bit past the 18 known ones.
  for (const uint32_t other : {0u, 3u, 1u << 18}) {
    EXPECT_FALSE(dotsPerInchOf(QTRXResolution(other)));
  }
}

TEST(Names, EndWhereTheirEnumerationsEnd) {
  EXPECT_STREQ(QTRXStatusToText(QTRXStatus(26)), "PROTOCOL_ERROR");
  EXPECT_STREQ(QTRXStatusToText(QTRXStatus(27)), "UNDEFINED_ERROR");
  EXPECT_STREQ(QTRXResolutionToText(QTRXResolution(0)), "UNDEFINED");
  EXPECT_STREQ(QTRXResolutionToText(QTRXResolution(3)), "");
  EXPECT_STREQ(QTRXDataTypeToText(QTRXDataType(9)), "ENCODED_DATA");
  EXPECT_STREQ(QTRXDataTypeToText(QTRXDataType(10)), "UNSUPPORTED");
  EXPECT_STREQ(toText(QTRXCompression(7)), "UNSUPPORTED");
  EXPECT_STREQ(toText(QTRXCompression(8)), "UNDEFINED");
  // These values have a gap: 5 has no text, though the higher 26 has one.
  EXPECT_STREQ(toText(QTRXBrightness(5)), "");
  EXPECT_STREQ(toText(QTRXBrightness(26)), "EXT_LIGHT_5");
  EXPECT_STREQ(toText(QTRXBrightness(27)), "");
}

TEST(Names, OfSets) {
  EXPECT_EQ(resolutionSetToText(0), "<void>");
  // Bits 0, 4 and 18, of which the last has no name.
  EXPECT_EQ(resolutionSetToText(0x40011), "75x75, 300x300, <unknown>");
  EXPECT_EQ(resolutionSetToText(0x40000), "<unknown>");
  EXPECT_EQ(accountingModesToText(0), "UNKNOWN");
  EXPECT_EQ(accountingModesToText(9), "ACCOUNTING PINCODE_PASSWORD");
}

}  // namespace
}  // namespace KelvaneFramework::QTRXSDK
