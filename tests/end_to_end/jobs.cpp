/*
 * Holds the table of scan jobs and turns each row into a test name, a simulated scanner and a
 * sequence of Lua calls. settings() is for building the Desk, and scan() then runs the job on it,
 * so both must come from the same Job. The EveryJob tests are instantiated here from the table,
 * one case for each row.
 */
#include "jobs.h"

namespace test {
namespace {

using simulator::ColorMode;
using simulator::Rotation;

// The values stand in the order of Job's fields. A row changed on its own can lose a pair that no
// other row has; Planes, for one, occurs in a single row.
constexpr Job kJobs[] = {
    {ColorMode::Color, Coded::Raw, 1, Rotation::None, Sides::Front},
    {ColorMode::Color, Coded::Planes, 2, Rotation::Host, Sides::ShortEdge},
    {ColorMode::Color, Coded::Compressed, 1, Rotation::Host, Sides::LongEdge},
    {ColorMode::Color, Coded::Compressed, 2, Rotation::None, Sides::LongEdge},
    {ColorMode::Gray, Coded::Raw, 4, Rotation::Host, Sides::LongEdge},
    {ColorMode::Gray, Coded::Compressed, 1, Rotation::None, Sides::ShortEdge},
    {ColorMode::Gray, Coded::Compressed, 2, Rotation::Host, Sides::Front},
    {ColorMode::Gray, Coded::Raw, 1, Rotation::Device, Sides::LongEdge},
    {ColorMode::LineArt, Coded::Raw, 1, Rotation::Host, Sides::ShortEdge},
    {ColorMode::LineArt, Coded::Raw, 2, Rotation::None, Sides::Front},
    {ColorMode::LineArt, Coded::Compressed, 1, Rotation::None, Sides::LongEdge},
    {ColorMode::LineArt, Coded::Compressed, 4, Rotation::Host, Sides::LongEdge},
};

template <typename Choice>
std::string pick(Choice choice, std::initializer_list<const char*> texts) {
  // The enumerator's value is the index, so the texts must follow the order of the enum and cover
  // it: Coded::Compressed is 2 and picks the third.
  return texts.begin()[static_cast<size_t>(choice)];
}

}  // namespace

std::string Job::name() const {
  // Plain choices add nothing, so the first row is "ColorRaw" and the second
  // "ColorPlanesTimes2TurnedByHostShortEdge". GoogleTest wants these names unique and made of
  // letters, digits and underscores.
  return pick(mode, {"LineArt", "Halftone", "Gray", "Color"}) +
         pick(coded, {"Raw", "Planes", isBilevel(mode) ? "Jbig" : "Jpeg"}) +
         (factor > 1 ? "Times" + std::to_string(factor) : "") +
         pick(rotation, {"", "TurnedByDevice", "TurnedByHost"}) +
         pick(sides, {"", "ShortEdge", "LongEdge"});
}

simulator::Settings Job::settings() const {
  simulator::Settings settings = smallScanner(kSheets);
  settings.model.rotation = rotation;
  settings.paper.longEdge = sides == Sides::LongEdge;
  settings.coding.colorPlanes = coded == Coded::Planes;
  if (coded == Coded::Compressed) {
    settings.coding.jpeg = simulator::JpegOptions{};
    settings.coding.jbig = simulator::JbigOptions{};
  }
  // An upright document has the width that the scanner has as its length.
  if (rotation != Rotation::None) {
    // A sheet of 240 by 320 becomes one of 320 by 240. The flatbed takes its length after the
    // swap, so that it gets the new value.
    std::swap(settings.model.width, settings.model.feederLength);
    settings.model.flatbedLength = settings.model.feederLength;
  }
  return settings;
}

Transfer Job::scan(Desk& desk, Way way) const {
  desk.loadFeeder(kSheets);
  desk.openSource();
  // openSource() has set kDpi, colour and the feeder, so the job's own choices must come after it.
  // A factor of 2 asks for 200 dpi from a scanner that offers 100, which makes the page an
  // enlarged one.
  desk.host.require("dsm:SetResolution(" + std::to_string(factor * kDpi) + ")");
  desk.host.require("dsm:SetColorMode(" +
                    inLua(pick(mode, {"TWPT_BW", "TWPT_BW", "TWPT_GRAY", "TWPT_RGB"})) + ")");
  desk.host.require("dsm:SetPaperSource(" +
                    inLua(pick(sides, {"ADF", "Duplex (ShortEdge)", "Duplex (LongEdge)"})) + ")");
  Transfer transfer = desk.scan(way);
  desk.host.require("dsm:CloseSource()");
  return transfer;
}

INSTANTIATE_TEST_SUITE_P(EndToEnd, EveryJob, testing::ValuesIn(kJobs),
                         [](const auto& job) { return job.param.name(); });

}  // namespace test
