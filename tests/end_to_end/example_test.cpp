// examples/scan.lua, run as a user would.

#include <gmock/gmock.h>

#include <csignal>

#include "desk.h"
#include "simulator/kfsim/options.h"

namespace test {
namespace {

using simulator::Opcode;
using testing::HasSubstr;

// Runs the example script in a kfhost process against a simulated duplex scanner and judges it
// from outside, by its exit status, its printed text and the files in its folder. A test goes
// through connect(), start() and expectEnd(), and then expectSaved() where the pages matter.
// Folder and scanner outlast the script, so a second start() meets what the first one left.
constexpr int kFailed = 1;
// 128 plus 2, the number of SIGINT, as a shell reports a process that this signal ended.
constexpr int kInterrupted = 130;

// The backs come as kfsim sends them unless told otherwise, which the README's commands do not.
simulator::Settings duplexScanner(unsigned sheets) {
  simulator::Settings settings = smallScanner(sheets);
  settings.model.resolutions = {200};
  settings.paper.longEdge = simulator::Options().settings.paper.longEdge;
  return settings;
}

class Example : public testing::Test {
 protected:
  // Replaces the scanner of an earlier call, and its page record and faults go with it. The
  // address has to be recorded again because it belongs to the new scanner.
  void connect(const simulator::Settings& settings) {
    scanner_.emplace(settings);
    machine_->record(kDriverKey, networkScanner(scanner_->address()));
  }

  void start(const Texts& variables = {}) {
    script_ = machine_->startKfhost(
        {machine_->pathOf(SOURCE_DIR "/examples/scan.lua"), machine_->pathOf(out_)}, variables);
  }

  void expectEnd(int status, const Texts& messages) {
    EXPECT_EQ(script_->wait(), status) << script_->output();
    for (const std::string& text : messages) EXPECT_THAT(script_->output(), HasSubstr(text));
    // A sanitizer's exit status may be the script's own.
    EXPECT_THAT(script_->output(), testing::Not(HasSubstr("Sanitizer")));
  }

  // File i + 1 must hold the scanner's page i, counted over all runs since connect(), so the files
  // have to follow the order of scanning without a gap. The names fit up to nine pages.
  void expectSaved(size_t count) const {
    const auto pathOf = [this](size_t index, const char* extension) {
      return out_ / ("page-00" + std::to_string(index + 1) + extension);
    };
    for (size_t i = 0; i < count; ++i) {
      const Image page = decodePnm(readFile(pathOf(i, ".ppm")));
      const simulator::ServedPage served = scanner_->pages().at(i);
      EXPECT_TRUE(isServedPage(page, *scanner_, served));
      // Upright, as the page is, also where the scanner sent it upside down.
      EXPECT_TRUE(isPreviewOf(decodeJpeg(readFile(pathOf(i, ".jpg"))), page));
    }
    // Each page leaves a .ppm and a .jpg and nothing else may be there: after 2 pages a fragment
    // of the third would make at least 5 files instead of 4. A count of 0 asks for an empty
    // folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out_), {}), 2 * ptrdiff_t(count));
  }

  const std::unique_ptr<Machine> machine_ = machineUnderTest();
  const TempFolder folder_;
  std::filesystem::path out_ = folder_.path();
  std::optional<simulator::Scanner> scanner_;
  std::unique_ptr<ChildProcess> script_;
};

TEST_F(Example, SavesADuplexStackAndPutsASecondBehindIt) {
  connect(duplexScanner(2));
  start();
  expectEnd(0, {"Office scanner (Kelvane)", "Page 4: 100 %", "Saved 4 pages"});
  // The folder still holds pages 1 to 4, so this sheet has to become pages 5 and 6 without
  // replacing any.
  scanner_->loadFeeder(1);
  start();
  expectEnd(0, {"Saved 2 pages"});
  expectSaved(6);
}

TEST_F(Example, CtrlCKeepsTheFinishedPagesAndReleasesTheScanner) {
  connect(duplexScanner(2));
  // Page 3 is the front of the second sheet. Without the endless Busy the script could finish
  // before the signal reaches it.
  scanner_->inject(simulator::Status::Busy,
                   {.opcode = Opcode::Read, .page = 3, .times = simulator::When::kAlways});
  start();
  ASSERT_TRUE(script_->waitForOutput("page-002.ppm")) << script_->output();
  script_->signal(SIGINT);
  expectEnd(kInterrupted, {"Cancelled at page 3.", "Saved 2 pages"});
  expectSaved(2);
  EXPECT_EQ(scanner_->opcodes().back(), Opcode::Release);
}

TEST_F(Example, AJamKeepsTheFinishedPages) {
  connect(duplexScanner(2));
  scanner_->inject(simulator::State::Jam, {.opcode = Opcode::Read, .page = 3, .block = 5});
  start();
  expectEnd(kFailed, {"document_jam", "broke off at page 3", "Saved 2 pages"});
  expectSaved(2);
}

TEST_F(Example, TheUsualMistakesAreNamedAndMoveNoPaper) {
  simulator::Settings settings = duplexScanner(0);
  settings.security.account = simulator::Account{.user = "alice", .password = "secret"};
  connect(settings);
  const Texts login = {"KF_USER=alice", "KF_PASSWORD=secret"};
  start(login);
  expectEnd(kFailed, {"The feeder is empty."});

  scanner_->loadFeeder(1);
  start({"KF_USER=alice", "KF_PASSWORD=wrong"});
  expectEnd(kFailed, {"authentication_error", "are KF_USER and KF_PASSWORD right?"});

  out_ /= "missing";
  start(login);
  expectEnd(kFailed, {"Cannot write into the folder"});
  // The sheet loaded above must still be in the feeder after the failures, since the last run
  // takes its 2 pages from it.
  EXPECT_THAT(scanner_->pages(), testing::IsEmpty());

  // Found without a namespace through its argument, a std::filesystem::path.
  create_directory(out_);
  start(login);
  expectEnd(0, {"Saved 2 pages"});
}

// A scanner that encrypts its JPEG pages with a vector other than the one set: none decodes, and
// the advice names the key that the script printed.
TEST_F(Example, AWrongVectorIsNamedUnderEitherKeySize) {
  for (const auto& [keySize, key] : {std::pair(simulator::KeySize::Aes128, "unknown_error"),
                                     std::pair(simulator::KeySize::Aes256, "security_error")}) {
    SCOPED_TRACE(key);
    simulator::Settings settings = duplexScanner(1);
    settings.security = {.encryptBlocks = true, .keySize = keySize, .iv = {0xff}};
    settings.coding.jpeg = simulator::JpegOptions{};
    connect(settings);
    start();
    const std::string printed = "##err_kf_" + std::string(key) + "##";
    expectEnd(kFailed, {"Error:" + printed, "broke off at page 1"});
    const std::string output = script_->output();
    const size_t advice = output.find("KF_CRYPTO_IV");
    ASSERT_NE(advice, output.npos) << output;
    // If no line break comes before the advice, rfind() gives npos and adding 1 wraps round to 0,
    // the start of the output. The key has to stand on the same line, ahead of the advice.
    const size_t line = output.rfind('\n', advice) + 1;
    EXPECT_THAT(output.substr(line, advice - line), HasSubstr(printed));
    expectSaved(0);
  }
}

TEST_F(Example, AScannerThatIsNotRecordedOrNotThereIsNamed) {
  // The temporary scanner is destroyed at the end of this statement, so just its address remains.
  machine_->record(kDriverKey, networkScanner(simulator::Scanner().address()));
  start();
  expectEnd(kFailed, {"is its address right?"});

  machine_->forgetKey();
  start();
  expectEnd(kFailed, {"No scanner is recorded"});
}

}  // namespace
}  // namespace test
