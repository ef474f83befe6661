// What holds for the Linux build alone.

#include <gmock/gmock.h>
#include <sys/stat.h>

#include "desk.h"

namespace test {
namespace {

// Opening a FIFO to read it waits for a writer, and GetSources would wait with it.
TEST(EndToEnd, AFifoAsTheRegistryFileIsRefusedAtOnce) {
  const TempFolder folder;
  const std::string fifo = folder / "registry.ini";
  ASSERT_EQ(mkfifo(fifo.c_str(), S_IRUSR | S_IWUSR), 0);
  Desk desk(smallScanner(1), machineUnderTest(), networkScanner, {"KF_REGISTRY=" + fifo});
  EXPECT_EQ(desk.host.call("dsm:GetSources()").results, "{}");
  const Reply opened = desk.host.call("dsm:OpenSource(1)");
  EXPECT_EQ(opened.results, "false");
  EXPECT_EQ(opened.errors, Texts{"##err_kf_registry_error##"});
  EXPECT_THAT(desk.scanner->opcodes(), testing::IsEmpty());
}

}  // namespace
}  // namespace test
