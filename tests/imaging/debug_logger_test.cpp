/*
 * Runs the logger against a Debug.cfg in a temporary folder and compares what reaches the console
 * callback and KFTest.log. The fixture moves the process into that folder, since both files are
 * found through the current directory, and start writes the settings before it makes the logger.
 * The last test goes through CImageResample instead, whose logger is set up once per process, and
 * so runs in a child process.
 */
#include "imaging/debug_logger.h"

#include <gtest/gtest.h>

#include <regex>

#include "kf/image_resample.h"
#include "platform/process.h"
#include "support/temp_folder.h"

namespace {

// The callback in start captures nothing, so it can reach its text only through a variable of
// static storage.
std::string console;

class DebugLogger : public testing::Test {
 protected:
  DebugLogger() { std::filesystem::current_path(folder_.path()); }
  // Runs before folder_ is destroyed, so the process has left the folder by then; Windows does not
  // remove a current directory.
  ~DebugLogger() override { std::filesystem::current_path(before_); }

  static Logger<PrintingPolicyCombo> start(const std::string& settings) {
    // Empty settings leave an existing Debug.cfg as it is, so a case without settings must come
    // before those that write one.
    if (!settings.empty()) test::writeFile("Debug.cfg", settings);
    console.clear();
    return Logger<PrintingPolicyCombo>("Mod",
                                       {.console = [](const char* text) { console += text; }});
  }

  static std::string file() { return test::readFile("KFTest.log"); }

 private:
  const std::filesystem::path before_ = std::filesystem::current_path();
  const test::TempFolder folder_;
};

TEST_F(DebugLogger, AnnouncesItsModeAndWritesWhereThatSays) {
  // The order matters, as all cases share one folder: the log is appended to, so mode 3 finds the
  // line of mode 2 and adds its own. Print puts \r\n behind a text even if that ends in \n.
  const struct {
    const char *settings, *phrase, *console, *file;
  } cases[] = {
      {"", " does not log", "", ""},
      {"[Modules]\nOther=3\n", " does not log", "", ""},
      {"[Modules]\nMod=8\n", "", "", ""},
      {"[Modules]\nMod=6844\n", " beeps", "", ""},
      {"[Modules]\nMod=1\n", " logs to debug console", "a 1\n\r\n", ""},
      {"[Modules]\nMod=2\n", " logs to file", "", "a 1\n\r\n"},
      {"[Modules]\nMod=3\n", " logs to debug console logs to file", "a 1\n\r\n",
       "a 1\n\r\na 1\n\r\n"},
  };
  for (const auto& mode : cases) {
    start(mode.settings).Print("a %d\n", 1);
    EXPECT_EQ(console, std::string("Module Mod") + mode.phrase + ". For settings see: " +
                           platform::inCurrentFolder("Debug.cfg") + "\r\n" + mode.console);
    EXPECT_EQ(file(), mode.file) << mode.settings;
  }
}

TEST_F(DebugLogger, DecoratesALineAndCutsItToSize) {
  start("[Modules]\nMod=2\n[Format]\nShowTime=5\nShowModule=1\nShowThread=1\n")
      .Print("%s", std::string(1000, 'x').c_str());
  const std::string line = file();
  // The decoration takes at least 35 characters, so 1000 x's do not fit. The cut takes x's and
  // spares the closing \r\n, which the pattern below demands.
  EXPECT_EQ(line.size(), 1023u);
  std::smatch match;
  const std::regex form(R"(\[\d{4}/\d\d/\d\d \d\d:\d\d:\d\d\.\d{3}\] Mod \{([0-9A-F]+)\}: x+\r\n)");
  ASSERT_TRUE(std::regex_match(line, match, form)) << line;
  EXPECT_EQ(std::stoul(match[1], nullptr, 16), platform::threadId());
}

TEST_F(DebugLogger, PrintsWideAndPlainTexts) {
  auto logger = start("[Modules]\nMod=2\n[Format]\nShowTime=0\nShowModule=1\n");
  logger.PrintW(L"%ls %d", L"wide", 2);
  logger.PrintPlain("a\nb");
  logger.PrintPlainW(L"c\r\n");
  // The plain calls add neither module nor line end, but put \r before each \n, even where one
  // stands already: c\r\n becomes c\r\r\n.
  EXPECT_EQ(file(), "Mod: wide 2\r\na\r\nbc\r\r\n");
}

// The one logger of a process reads its settings only once, so this needs a process of its own.
TEST(DebugLoggerDeathTest, HearsOfEveryEnlargement) {
  // In this style the child starts the test program afresh instead of continuing a fork, so it
  // inherits no logger that has already read its settings.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto enlargeAndShowLog = [] {
    const test::TempFolder folder;
    std::filesystem::current_path(folder.path());
    test::writeFile("Debug.cfg", "[Modules]\nImageProcessing=2\n");
    CImageResample resampler;
    const tagRESAMPLEINFO info = {rmExponentH, 0, 0, {1}, 0};
    resampler.Create(&info);
    // Without a target Apply only tells the size, yet it logs the call: 5 * 2 = 10 pixels of 3
    // bytes on 2 lines are 60 bytes. Stage 3 is logged as BadCast, with no result.
    const bool answered = resampler.Apply(5, 2, 24, nullptr, fsMiddle, nullptr, nullptr) == 60 &&
                          resampler.Apply(5, 2, 24, nullptr, FilterStage{3}, nullptr, nullptr) ==
                              CImageResample::kFailed;
    const std::string call =
        "-------------------- _CImageResample::ApplyExponentH -----------------\r\n"
        " sourceWidth:5\n\r\n sourceHeight:2\n\r\n sourceBitsPixel:24\n\r\n stage:";
    const std::string log = test::readFile("KFTest.log");
    std::fputs(log.c_str(), stderr);
    return answered &&
           log == call + "fsMiddle\n\r\n Result: 10 * 2 (60 bytes)\n\r\n" + call + "BadCast\n\r\n";
  };
  // The exit code carries the verdict, because a failed expectation in the child would not reach
  // the parent.
  EXPECT_EXIT(std::_Exit(enlargeAndShowLog() ? 0 : 1), testing::ExitedWithCode(0), "");
}

}  // namespace
