/*
 * Lays out a report page in sheet units and lets a Canvas turn it into pixels. Report derives its
 * title, accent colour and starting texts from the page number. Its random generator and its
 * sentence and heading counters move on while parts are drawn, so the order of the drawing calls
 * shapes the content and changing it changes existing pages. drawPage guards against empty sizes,
 * then adds noise to the colour image and converts it to the wanted mode last.
 */
#include "simulator/page/document.h"

#include <algorithm>
#include <sstream>
#include <string>

#include "simulator/page/canvas.h"
#include "simulator/page/landscape.h"
#include "simulator/page/random.h"
#include "simulator/page/sensor.h"

namespace simulator {
namespace {

// The layout is in hundredths of an inch on a sheet between Letter and Legal.
constexpr double kSheetWidth = 850;
constexpr double kShortestSheet = 1100;
constexpr double kLongestSheet = 1400;
constexpr double kMargin = 75;
constexpr double kTextWidth = kSheetWidth - 2 * kMargin;
constexpr double kColumnWidth = 335;
constexpr double kLineHeight = 20;
constexpr double kChartHeight = 170;

constexpr Color kInk{24, 26, 32};
constexpr Color kFaintInk{96, 100, 110};
constexpr Color kRule{200, 204, 210};
constexpr Color kPaper{255, 255, 255};
constexpr Color kAccents[] = {{22, 82, 150}, {176, 58, 46}, {20, 112, 88}, {108, 60, 150}};
constexpr Color kPatches[] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255}, {0, 255, 255},
                              {255, 0, 255}, {255, 255, 0}, {0, 0, 0}};

// Size, pen and colour; in these three styles the pen is a little under a tenth of the size.
constexpr TextStyle kTitle{50, 4.6, kInk};
constexpr TextStyle kBody{13, 1.15, kInk};
constexpr TextStyle kNote{11.5, 1, kFaintInk};

// Characters in this and the following texts need an outline in font.cpp. One without, such as
// 'H', would show as a gap.
constexpr const char* kTitles[] = {"A year at the upper lake", "The light before dusk",
                                   "Where the rivers begin",   "Snow, stone and water",
                                   "Notes from the far shore", "Maps of a quiet valley",
                                   "The long way down"};
constexpr const char* kHeadings[] = {"First findings", "Along the ridge", "Weather and water",
                                     "The next season", "Life on the shore"};
constexpr const char* kSentences[] = {
    "The survey began in early spring, when the last ice had left the northern bay.",
    "Each morning we measured the level of the lake at 12 stations along the shore.",
    "A narrow path climbs through the pines and ends just below the second ridge.",
    "Most of the water arrives as melting snow, and very little of it as rain.",
    "In the shallows it is so clear that every stone can be counted from the boat.",
    "We found 48 kinds of flowering plants, six more than in the year before.",
    "The wind drops an hour before sunset and the mountains appear twice.",
    "Samples were labelled, packed in dry moss and carried down to the village.",
    "Nobody had expected the old maps to be quite so exact.",
    "On the far side a family of otters watched our work with great patience.",
    "Fog often fills the valley until noon, while the peaks stand in full sun.",
    "Readings from the deepest point, at 97 metres, hardly change with the seasons.",
    "Later in the year the streams shrink, and the gravel banks can be crossed on foot.",
    "A hut of larch wood, built by shepherds, kept our instruments dry.",
    "Thunder rolls between the walls of the valley for almost a minute.",
    "We counted 35 pairs of nesting birds on the island, and one lonely heron.",
    "Every evening the figures of the day were copied into a second book.",
    "The glacier has drawn back by 60 paces since its edge was first marked.",
    "In autumn the slopes turn gold, from the top down, within a single week.",
    "Small trout gather where the cold springs rise through the sand.",
    "Our boat leaked a little, but never enough to spoil a measurement.",
    "After heavy rain the colour of the water changes from blue to pale green.",
    "The first frost came early and sealed the bay overnight.",
    "Next year we hope to follow the outflow all the way to the plain.",
    "For three days the pass was closed, and there was time to mend the nets.",
    "Only the ravens stay up here through the winter.",
};

class Report {
 public:
  // The sheet's height follows the proportions of the pixels: 1654 x 2339 gives 850 * 2339 / 1654,
  // about 1202. A square design would give 850 and is held at 1100, so its page comes out squeezed
  // in height. The texts start 5 sentences and 2 headings further on for each page, 2 being what
  // the two columns of a page use up.
  explicit Report(const PageDesign& design)
      : number_(design.number),
        height_(
            std::clamp(kSheetWidth * design.height / design.width, kShortestSheet, kLongestSheet)),
        accent_(pick(kAccents, number_ - 1)),
        canvas_(design.width, design.height, {kSheetWidth, height_}),
        random_(number_),
        sentence_(5 * (number_ - 1)),
        heading_(2 * (number_ - 1)) {}

  // Works on an expiring Report only, since the canvas gives its image away at the end.
  Image draw() && {
    drawHead();
    const Box picture{kMargin, 195, kTextWidth, 310};
    paintLandscape(canvas_, picture, number_);
    canvas_.write("Figure " + std::to_string(number_) + ". The lake, seen from the southern shore.",
                  {kMargin, picture.bottom() + 22}, kNote);

    // On the shortest sheet the picture ends at 505 and this column runs from 555 to 1100 - 110 =
    // 990, clear of the rule that drawFoot puts at 1012.
    const Box left{kMargin, picture.bottom() + 50, kColumnWidth, height_ - picture.bottom() - 160};
    const double secondColumn = kSheetWidth - kMargin - kColumnWidth;
    drawColumn(left);
    // Shorter by the chart and one line: where the left column ends at 990, this one ends at 800
    // and the chart starts at 820.
    drawColumn({secondColumn, left.top, kColumnWidth, left.height - kChartHeight - kLineHeight});
    drawChart({secondColumn, left.bottom() - kChartHeight, kColumnWidth, kChartHeight});
    drawFoot();
    drawThumbTab();
    return canvas_.takeImage();
  }

 private:
  template <typename T, size_t N>
  static const T& pick(const T (&choices)[N], unsigned index) {
    // The remainder lets the counters run on past the end of a list and start again at its first
    // entry.
    return choices[index % N];
  }

  void writeFlushRight(std::string_view text, Point baselineEnd, const TextStyle& style) {
    canvas_.write(text, {baselineEnd.x - textWidth(text, style.size), baselineEnd.y}, style);
  }

  void drawHead() {
    const TextStyle label{15, 1.6, accent_};
    canvas_.write("Field report", {kMargin, 82}, label);
    // The 52 units hold the 40 wide arrow box and a gap of 12.
    writeFlushRight("This side up", {kSheetWidth - kMargin - 52, 82}, label);
    canvas_.fill({kSheetWidth - kMargin - 40, 54, 40, 42}, accent_);
    // At size 30 the arrow is 18 wide, so starting 11 inside the 40 wide box centres it.
    canvas_.write("^", {kSheetWidth - kMargin - 29, 86}, {30, 3.4, kPaper});
    canvas_.fill({kMargin, 94, kTextWidth, 2}, accent_);
    canvas_.write(pick(kTitles, number_ - 1), {kMargin + 2, 163}, kTitle);
  }

  void drawColumn(const Box& box) {
    double baseline = box.top + kLineHeight;
    canvas_.write(pick(kHeadings, heading_++), {box.left, baseline}, {19, 2, accent_});
    baseline += 1.4 * kLineHeight;
    while (baseline <= box.bottom()) {
      // Counts the baselines that still fit, this one included: with 45 units left, 45 / 20 gives
      // 2, plus 1 makes 3, at 0, 20 and 40.
      const auto room = static_cast<size_t>((box.bottom() - baseline) / kLineHeight) + 1;
      for (const std::string& line : nextParagraph(room)) {
        canvas_.write(line, {box.left, baseline}, kBody);
        baseline += kLineHeight;
      }
      // Besides parting paragraphs, this step ends the loop when nextParagraph returns no lines
      // because its first sentence does not fit.
      baseline += kLineHeight / 2;
    }
  }

  // Whole sentences, broken into no more than `room` lines.
  std::vector<std::string> nextParagraph(size_t room) {
    std::vector<std::string> lines;
    for (unsigned left = 3 + random_.below(2); left > 0; --left, ++sentence_) {
      // Each sentence is tried on a copy, so one that does not fit leaves no half behind.
      std::vector<std::string> longer = lines;
      std::istringstream words(pick(kSentences, sentence_));
      for (std::string word; words >> word;) {
        // A sentence carries on in the last line of the one before. A word wider than the column
        // would get a line to itself.
        if (!longer.empty() && textWidth(longer.back() + ' ' + word, kBody.size) <= kColumnWidth) {
          longer.back() += ' ' + word;
        } else {
          longer.push_back(word);
        }
      }
      // Leaving here skips the increment of sentence_, so the sentence that did not fit opens the
      // next paragraph.
      if (longer.size() > room) break;
      lines = std::move(longer);
    }
    return lines;
  }

  void drawChart(const Box& box) {
    constexpr int kMonths = 12;
    constexpr int kGridLines = 4;
    // Keeps 28 units above for the caption and 18 below for the month numbers, which leaves 124 of
    // the 170 for the bars.
    const Box plot{box.left, box.top + 28, box.width, box.height - 46};
    canvas_.write("Water level by month", {box.left, box.top + 12}, {13, 1.5, kInk});
    for (int i = 0; i < kGridLines; ++i) {
      // Lines lie at the top and at each quarter below it; the bottom gets the darker axis, drawn
      // last so that it covers the feet of the bars.
      canvas_.fill({plot.left, plot.top + plot.height * i / kGridLines, plot.width, 0.7}, kRule);
    }
    const double pitch = plot.width / kMonths;
    for (int month = 1; month <= kMonths; ++month) {
      // Peaks at 1 in month 6 and falls by an eighth per month: 0.375 in month 1 and 0.25 in month
      // 12.
      const double season = 1 - std::abs(month - 6) / 8.0;
      const double bar = plot.height * season * random_.between(0.7, 1);
      const double middle = plot.left + (month - 0.5) * pitch;
      // The share passes 1 for months 4 to 8, where mix returns the plain accent; month 12 gets
      // 0.55 of it.
      canvas_.fill({middle - 9, plot.bottom() - bar, 18, bar}, mix(kPaper, accent_, 0.3 + season));
      const std::string label = std::to_string(month);
      canvas_.write(label, {middle - textWidth(label, kNote.size) / 2, box.bottom()}, kNote);
    }
    canvas_.fill({plot.left, plot.bottom(), plot.width, 1}, kInk);
  }

  void drawFoot() {
    constexpr double kPatchSize = 20;
    const double top = height_ - 88;
    canvas_.fill({kMargin, top, kTextWidth, 1}, kRule);
    double left = kMargin;
    for (const Color& patch : kPatches) {
      canvas_.fill({left, top + 18, kPatchSize, kPatchSize}, patch);
      left += kPatchSize + 4;
    }
    // This baseline is level with the lower edge of the patches, at 18 + 20 below the rule.
    writeFlushRight("Page " + std::to_string(number_), {kSheetWidth - kMargin, top + 38},
                    {26, 2.7, accent_});
  }

  // It tells neighbouring pages apart even when they are too small to be read.
  void drawThumbTab() {
    constexpr unsigned kPlaces = 10;
    constexpr Point kSize{34, 80};
    // Page 1 has its tab at 195, page 2 at 275 and page 10 at 915; page 11 is back at 195. The
    // lowest tab ends at 995, within even the shortest sheet, and its width of 34 stays inside the
    // margin of 75.
    const double top = 195 + (number_ - 1) % kPlaces * kSize.y;
    canvas_.fill({kSheetWidth - kSize.x, top, kSize.x, kSize.y}, accent_);
  }

  // Members are initialised in this order, whatever the constructor's list says. number_ and
  // height_ must stay ahead of the members that are computed from them.
  const unsigned number_;
  const double height_;
  const Color accent_;
  Canvas canvas_;
  Random random_;
  unsigned sentence_;  // the next to be written
  unsigned heading_;
};

}  // namespace

Image drawPage(const PageDesign& design) {
  // A size of 0 would make Report divide by zero when it works out the sheet's height or the
  // scale.
  if (design.width == 0 || design.height == 0) return {design.width, design.height, design.mode};
  Image page = Report(design).draw();
  // Noise goes onto the colour samples, so it has to come before the conversion to the design's
  // mode.
  addNoise(page, design.noise, design.number);
  return inMode(std::move(page), design.mode);
}

}  // namespace simulator
