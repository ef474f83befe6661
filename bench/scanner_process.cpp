/*
 * Forks a child that runs the simulated scanner, and ties it to the parent by a socket pair. The
 * child first sends its address that way; afterwards each byte from the parent lets one page
 * begin, if pages are fed on request.
 */
#include "bench/scanner_process.h"

#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>

#include "bench/row.h"
#include "bench/scanned_page.h"
#include "simulator/scanner.h"

namespace bench {
namespace {

[[noreturn]] void serve(const simulator::Settings& settings, ScannerProcess::Feeding feeding,
                        int channel) noexcept {
  // The child would otherwise outlive a parent that dies without running the destructor.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  simulator::Scanner scanner(settings);
  if (feeding == ScannerProcess::Feeding::OnRequest) {
    // Set before the address is sent, so that no host can ask for a page ahead of the hook. recv()
    // holds the page back until a byte arrives.
    scanner.onPage([channel](const simulator::ServedPage&) {
      char request = 0;
      recv(channel, &request, sizeof request, 0);
    });
  }
  send(channel, scanner.address().data(), scanner.address().size(), 0);
  // Returning would destroy the scanner, so the child sleeps here until it is killed.
  for (;;) pause();
}

}  // namespace

simulator::Settings endlessScanner(Blocks blocks, unsigned distinctPages,
                                   std::chrono::milliseconds pageTime) {
  simulator::Settings settings = {
      .model = {.pageCount = false},
      .paper = {.sheets = UINT_MAX, .noise = kSensorNoise, .distinctPages = distinctPages},
      .security = {.encryptBlocks = blocks == Blocks::RawEncrypted,
                   .keySize = simulator::KeySize::Aes256},
      .timing = {.pageTime = pageTime},
      .keepRecord = false};
  if (blocks == Blocks::Jpeg) settings.coding.jpeg = kScanJpeg;
  return settings;
}

ScannerProcess::ScannerProcess(const simulator::Settings& settings, Feeding feeding) {
  int ends[2] = {};
  require(socketpair(AF_UNIX, SOCK_STREAM, 0, ends) == 0, "no channel");
  channel_.emplace(ends[0]);
  pid_ = fork();
  if (pid_ == 0) serve(settings, feeding, ends[1]);
  // With this copy open, recv() below would wait forever if the child died early.
  close(ends[1]);

  // The extra zero byte ends the string even when the address fills the rest.
  char address[INET_ADDRSTRLEN + 1] = {};
  require(recv(channel_->get(), address, INET_ADDRSTRLEN, 0) > 0, "the scanner did not start");
  address_ = address;
}

ScannerProcess::~ScannerProcess() {
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

void ScannerProcess::feedSheet() const {
  const char request = 0;
  require(send(channel_->get(), &request, sizeof request, MSG_NOSIGNAL) > 0, "the scanner is gone");
}

}  // namespace bench
