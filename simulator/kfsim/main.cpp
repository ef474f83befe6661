// The simulated scanner as a program.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "simulator/kfsim/options.h"
#include "simulator/scanner.h"

namespace simulator {
namespace {

constexpr int kUsageError = 2;

void print(const Command& command) {
  // Opcodes without a name are printed by number, and a page or block of 0 is left out: "kfsim: 7
  // opcode 99, page 2 (fault)".
  std::string line(nameOf(command.opcode));
  if (line.empty()) line = "opcode " + std::to_string(static_cast<int>(command.opcode));
  if (command.page) line += ", page " + std::to_string(command.page);
  if (command.block) line += ", block " + std::to_string(command.block);
  std::printf("kfsim: %u %s%s\n", command.number, line.c_str(), command.fault ? " (fault)" : "");
}

void save(const Image& image, unsigned number, const std::filesystem::path& folder) {
  const auto path = folder / ("page-" + std::to_string(number) + pnmExtension(image));
  std::ofstream file(path, std::ios::binary);
  // The flush belongs in the test: without it a full disk might show only when the destructor
  // closes the file, which reports nothing.
  if (!(file << toPnm(image) << std::flush)) {
    throw std::runtime_error("cannot write " + path.string());
  }
}

void serve(const Options& options) {
  // Blocked before the scanner's thread starts, so that it inherits the mask.
  sigset_t endings;
  sigemptyset(&endings);
  for (const int ending : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&endings, ending);
  // Left unblocked, these signals would end the process by default instead of waiting for
  // sigwait() below.
  pthread_sigmask(SIG_BLOCK, &endings, nullptr);

  if (!options.saveFolder.empty()) std::filesystem::create_directories(options.saveFolder);
  Scanner scanner(options.settings);
  for (const auto& [fault, when] : options.faults) scanner.inject(fault, when);
  if (options.verbose) scanner.onCommand(print);
  if (!options.saveFolder.empty()) {
    // Holds the options by reference, which works because they belong to the caller and outlive
    // the scanner.
    scanner.onPage([&options](const ServedPage& page) {
      save(options.settings.paper.draw(page.design), page.number, options.saveFolder);
    });
  }
  // Printed once faults and callbacks are in place, so whoever waits for this line meets a scanner
  // that is fully set up.
  std::printf("kfsim: listening on %s:%u\n", scanner.address().c_str(), unsigned{kPort});

  int received = 0;
  // Sleeps until one of the signals arrives; which one makes no difference. Returning then
  // destroys the scanner.
  sigwait(&endings, &received);
}

}  // namespace
}  // namespace simulator

int main(int argc, char** argv) {
  // Whoever started us may be reading a pipe.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  // The handler for std::invalid_argument must stand first, since std::exception is its base and
  // would catch it too. It yields status 2 and a hint at the help, other failures EXIT_FAILURE.
  try {
    const auto options = simulator::parseOptions({argv + 1, argv + argc});
    if (options.help) {
      std::fputs(simulator::helpText().c_str(), stdout);
    } else {
      simulator::serve(options);
    }
    return EXIT_SUCCESS;
  } catch (const std::invalid_argument& error) {
    std::fprintf(stderr, "kfsim: %s (try --help)\n", error.what());
    return simulator::kUsageError;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kfsim: %s\n", error.what());
    return EXIT_FAILURE;
  }
}
