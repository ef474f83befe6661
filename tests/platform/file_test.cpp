/*
 * Runs the file functions and LogFile against real files in a temporary folder that each test
 * makes for itself, and reads the results back with the test helpers. Paths are built as
 * std::filesystem::path and pass through utf8() on their way to the code under test.
 */
#include "platform/file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <sstream>
#include <thread>

#include "support/temp_folder.h"
#include "support/wait.h"

namespace platform {
namespace {

// u8string() yields char8_t, which does not convert to std::string, so the bytes are copied one by
// one.
std::string utf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return {text.begin(), text.end()};
}

TEST(File, IsCreatedMovedAndRemovedUnderNamesBeyondAscii) {
  const test::TempFolder folder;
  const auto first = folder / u8"Übersicht.jpg";
  const auto second = folder / u8"預覽.jpg";
  // Longer than the new text, so that a creation which kept the old content would leave a visible
  // tail.
  test::writeFile(first, "an older and longer content");
  {
    // The block closes the file before it is moved and read; until then the text may still sit in
    // the stream's buffer.
    const File file = createFile(utf8(first));
    ASSERT_TRUE(file);
    std::fputs("a\nb", file.get());
  }
  EXPECT_EQ(moveFile(utf8(first), utf8(second)), 0);
  EXPECT_EQ(test::readFile(second), "a\nb");
  EXPECT_EQ(moveFile(utf8(first), utf8(folder / "third")), ENOENT);
  EXPECT_EQ(removeFile(utf8(second)), 0);
  EXPECT_EQ(removeFile(utf8(second)), ENOENT);
}

TEST(File, TheSystemSaysWhyItCannotBeCreated) {
  const test::TempFolder folder;
  const auto reasonFor = [](const std::filesystem::path& path) {
    return createFile(utf8(path)) ? "" : lastSystemErrorText();
  };
  const std::string missingFolder = reasonFor(folder / "missing/file");
  // A missing parent and a path that is itself a folder fail for different reasons, so one fixed
  // text for every failure would not pass.
  EXPECT_NE(missingFolder, "");
  EXPECT_NE(missingFolder, reasonFor(folder.path()));
}

TEST(LogFile, WritersAddToWhatIsThere) {
  const test::TempFolder folder;
  test::writeFile(folder / "log", "old ");
  const auto one = LogFile::open(utf8(folder / "log"));
  const auto other = LogFile::open(utf8(folder / "log"));
  ASSERT_TRUE(one && other);
  // The third append comes after the other writer's. A writer that kept its own position would put
  // the 3 over the 2.
  EXPECT_TRUE(one->append("1\n") && other->append("2") && one->append("3"));
  EXPECT_EQ(test::readFile(folder / "log"), "old 1\n23");
  EXPECT_FALSE(LogFile::open(utf8(folder / "missing/log")));
}

TEST(LogFile, WritersAtTheSameTimeLoseNoText) {
  constexpr int kTexts = 2000;
  const test::TempFolder folder;
  const std::string path = utf8(folder / "log");
  const auto write = [&path](char writer) {
    const auto file = LogFile::open(path);
    ASSERT_TRUE(file);
    for (int i = 0; i < kTexts; ++i) {
      EXPECT_TRUE(file->append(writer + std::to_string(i) + "\n"));
    }
  };
  {
    // Declared before the threads and so destroyed after them: it still watches while they are
    // joined, and the log is read once both have ended.
    const test::Watchdog watchdog("two threads' appends to the log to end");
    const std::jthread one(write, 'a');
    const std::jthread other(write, 'b');
  }
  std::istringstream lines(test::readFile(folder / "log"));
  std::set<std::string> seen;
  for (std::string line; std::getline(lines, line);) seen.insert(line);
  // The lines run from a0 to a1999 and from b0 to b1999, all different, so a lost one leaves fewer
  // than 4000 in the set.
  EXPECT_EQ(seen.size(), 2 * kTexts);
}

}  // namespace
}  // namespace platform
