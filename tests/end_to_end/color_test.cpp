// Colour management, against Little CMS alone.

#include <gmock/gmock.h>
#include <lcms2.h>

#include "desk.h"

namespace test {
namespace {

using Profile = std::unique_ptr<void, decltype(&cmsCloseProfile)>;

// A scanner whose primaries are paler than those of sRGB, each by another amount.
std::string paleProfile() {
  // Chromaticities x and y, with a luminance of 1. The white is that of sRGB, so the primaries and
  // the curve make the difference; red, for example, lies at x = 0.56 instead of 0.64.
  const cmsCIExyY white = {0.3127, 0.3290, 1};
  const cmsCIExyYTRIPLE primaries = {{0.56, 0.34, 1}, {0.31, 0.52, 1}, {0.19, 0.16, 1}};
  cmsToneCurve* const curve = cmsBuildGamma(nullptr, 1.8);
  cmsToneCurve* const curves[] = {curve, curve, curve};
  const Profile profile(cmsCreateRGBProfile(&white, &primaries, curves), cmsCloseProfile);
  // The three channels share one curve, so it is freed once. The profile keeps its own copy.
  cmsFreeToneCurve(curve);
  cmsSetDeviceClass(profile.get(), cmsSigInputClass);
  cmsUInt32Number size = 0;
  // Without a buffer, the call just reports the size; the second call fills the string.
  cmsSaveProfileToMem(profile.get(), nullptr, &size);
  std::string file(size, '\0');
  cmsSaveProfileToMem(profile.get(), file.data(), &size);
  return file;
}

Image inSrgb(Image image, const std::string& profileFile) {
  const Profile scanner(cmsOpenProfileFromMem(profileFile.data(), profileFile.size()),
                        cmsCloseProfile);
  const Profile srgb(cmsCreate_sRGBProfile(), cmsCloseProfile);
  const cmsHTRANSFORM transform = cmsCreateTransform(scanner.get(), TYPE_RGB_8, srgb.get(),
                                                     TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC, 0);
  // Converts in place, which works because both formats take three bytes a pixel. All pixels are
  // passed as one long line, so the rows must follow each other without padding.
  cmsDoTransform(transform, image.bytes.data(), image.bytes.data(), image.width * image.height);
  cmsDeleteTransform(transform);
  return image;
}

// The usual page, but for a first pixel of pure red and a last one of pure blue.
Image drawWithRedAndBlue(const simulator::PageDesign& design) {
  Image page = drawPage(design);
  // Clears green and blue of the first pixel, and red and green of the last.
  page.bytes[1] = page.bytes[2] = page.bytes.end()[-3] = page.bytes.end()[-2] = 0;
  page.bytes.front() = page.bytes.back() = 255;
  return page;
}

// Shared by the registry entry and the profile's file name, which have to agree for the profile to
// be found for this scanner.
std::string productAt(const std::string& address) { return "Pale scanner " + address; }

RegistryValues paleScanner(const std::string& address) {
  RegistryValues values = networkScanner(address);
  values["ProductName"] = productAt(address);
  return values;
}

TEST(EndToEnd, AProfileChangesColorsAsLittleCmsAloneWould) {
  simulator::Settings settings = smallScanner(1);
  settings.paper.draw = drawWithRedAndBlue;
  Desk desk(settings, machineUnderTest(), paleScanner);
  const std::string profile = paleProfile();
  desk.machine->installProfile(productAt(desk.scanner->address()) + ".icc", profile);

  for (const Way way : {Way::GetImage, Way::GetAllImages}) {
    SCOPED_TRACE(nameOf(way));
    desk.openSource();
    // First without colour management, where the page must match what the scanner served.
    desk.host.require("dsm:SetCMS('DISABLED')");
    desk.expectToScan(way, 1);

    desk.host.require("dsm:SetCMS('RELATIVE')");
    // The feeder is empty after the first scan, and the session is reset before the next transfer
    // starts.
    desk.loadFeeder(1);
    desk.host.require("dsm:ResetSession()");
    const Image page = pagesOf(desk.scan(way)).at(0).image;
    // The last page served is the one just scanned, still in the scanner's own colours.
    const Image served = desk.scanner->uprightImage(desk.scanner->pages().back());
    EXPECT_TRUE(isAlike(page, inSrgb(served, profile), desk.machine->colorTolerance()));

    // Unconverted, the weak channels would be 0. Pale primaries lift them above 20 in sRGB, which
    // shows that a conversion took place, whatever the tolerance of the comparison above.
    const auto pale = testing::AllOf(testing::Gt(20), testing::Lt(140));
    const auto strong = testing::Gt(190);
    EXPECT_THAT(std::vector(page.bytes.begin(), page.bytes.begin() + 3),
                testing::ElementsAre(strong, pale, pale));
    EXPECT_THAT(std::vector(page.bytes.end() - 3, page.bytes.end()),
                testing::ElementsAre(pale, pale, strong));
    desk.host.require("dsm:CloseSource()");
  }
}

}  // namespace
}  // namespace test
