/*
 * Checks the logger from the macro down to what log4cplus receives or writes to a file. Some tests
 * read the events back through a LogCapture, and one configures a real file appender and reads its
 * output. The configuration belongs to the whole process, so a test that sets it up also has to
 * leave it quiet.
 */
#include "framework/log/logger.h"

#include <gmock/gmock.h>

#include <string>

#include "framework/log_capture.h"
#include "support/bytes.h"
#include "support/temp_folder.h"

namespace KelvaneFramework {
namespace {

using ::testing::ElementsAre;
using ::testing::FieldsAre;

// A static member function gives the log a qualified name to record: namespace and class, without
// the unnamed namespace, the return type or the parameters.
struct Speaker {
  static const char* speak(const char* text) {
    KF_LOG(kLogDevice, Warn, "%ts", text);
    return text;
  }
};

TEST(Logger, LinesCarryCategoryLevelAndFunctionAndAreCut) {
  const test::LogCapture log;
  // Of the 2000 characters 1023 remain. Being percent signs, they would also show if the finished
  // text were used as a format once more.
  Speaker::speak(std::string(2000, '%').c_str());
  // A level outside the enumeration is logged as 0, log4cplus's TRACE, and is not dropped. The
  // line without a logger is dropped, so two lines are expected from three calls.
  Logger::Write(Logger::GetLogger("other"), Logger::Level(7), "file", "f", 1, "odd level");
  Logger::Write(nullptr, Logger::Level::Fatal, "file", "f", 1, "no logger");
  EXPECT_THAT(log.lines(),
              ElementsAre(FieldsAre("KF_CMN_DEVICE", 30000, "KelvaneFramework::Speaker::speak",
                                    std::string(1023, '%')),
                          FieldsAre("other", 0, "f", "odd level")));
}

TEST(Logger, FileDecidesWhatIsLoggedAndDisabledSitesCostNothing) {
  const test::TempFolder folder;
  test::writeFile(folder / "Debug.cfg",
                  "log4cplus.rootLogger=ERROR, FILE\n"
                  "log4cplus.logger.KF_CMN_NET=TRACE\n"
                  "log4cplus.appender.FILE=log4cplus::FileAppender\n"
                  "log4cplus.appender.FILE.layout=log4cplus::PatternLayout\n"
                  "log4cplus.appender.FILE.layout.ConversionPattern=%c %m;\n"
                  "log4cplus.appender.FILE.File=" +
                      (folder / "log").string());
  Logger::Configure((folder / "Debug.cfg").string().c_str());
  int evaluated = 0;
  // KF_CMN_DEVICE has no level of its own and inherits ERROR, so this warning is off and its
  // argument must not be evaluated. The next line is then the first to increment, which is why the
  // file holds "1" and not "2".
  KF_LOG(kLogDevice, Warn, "%d", ++evaluated);
  KF_LOG(kLogTcpPort, Trace, "%d", ++evaluated);

  // A missing file switches logging off instead of keeping the old settings, so even a fatal line
  // no longer reaches the log.
  Logger::Configure((folder / "missing.cfg").string().c_str());
  KF_LOG(kLogTcpPort, Fatal, "too late");
  EXPECT_EQ(test::readFile(folder / "log"), "KF_CMN_NET 1;");
}

TEST(Logger, IsOnePerNameWhoseCaseCounts) {
  // The copy has the same text at another address, which shows that names are compared by content
  // and not by pointer.
  const std::string copy = kLogCommon;
  EXPECT_EQ(Logger::GetLogger(kLogCommon), Logger::GetLogger(copy.c_str()));
  EXPECT_NE(Logger::GetLogger(kLogCommon), Logger::GetLogger("kf_cmn"));
  EXPECT_NE(Logger::GetLogger(kLogCommon), nullptr);
}

TEST(Logger, HexDumpMarksWhatItLeavesOut) {
  const auto bytes = test::fromHex("0102FF");
  EXPECT_EQ(HexDump(bytes, 200).view(), "3 bytes: 01 02 ff");
  // The count in front is always the full size: with a limit of 2, three bytes give "3 bytes:",
  // two values and the dots.
  EXPECT_EQ(HexDump(bytes, 2).view(), "3 bytes: 01 02...");
  EXPECT_EQ(HexDump({}, 0).view(), "0 bytes:");
}

}  // namespace
}  // namespace KelvaneFramework
