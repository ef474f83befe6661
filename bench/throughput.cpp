// Whole scans, from a scanner that never makes the host wait.

#include <vector>

#include "bench/bare_client.h"
#include "bench/row.h"
#include "bench/scanner_process.h"
#include "bench/script_host.h"
#include "codec/libjpeg_peer.h"
#include "platform/growing_memory.h"

namespace bench {
namespace {

constexpr int kStackRounds = 11;
// The titles in throughputBenchmarks() spell this number out, so change them together.
constexpr unsigned kPages = 20;
constexpr unsigned kDistinctPages = 4;  // together too large for a processor's cache

// Opens the session before any timing, so that a round covers only the pages. The script's count
// is a global, which the later start(count) still sees. The reference has to handle kPages pages
// too, or the ratio compares unequal work.
Result compareStackWith(const ScannerProcess& scanner, const std::function<void()>& reference) {
  ScriptHost host(scanner.address());
  host.run("open(300) count = " + std::to_string(kPages));
  return compare(
      [&] { host.run("start(count) for _ = 1, count do nextPage() release() end finish()"); },
      reference, Clock::Wall, kStackRounds);
}

Result measureJpegStack() {
  const ScannerProcess scanner(endlessScanner(Blocks::Jpeg, kDistinctPages));
  // One slot of kPageRoom bytes for each distinct page, allocated up front so that no slot moves
  // while later pages are read.
  std::vector<uint8_t> streams(BareClient::kPageRoom * kDistinctPages);
  std::vector<std::vector<BareClient::Block>> pages;
  // The client lives only as long as this loop. It has to be gone before compareStackWith()
  // connects its own host to the same scanner.
  for (BareClient client(scanner.address(), Blocks::Jpeg); pages.size() < kDistinctPages;) {
    pages.push_back(client.readPage(
        std::span(streams).subspan(pages.size() * BareClient::kPageRoom, BareClient::kPageRoom)));
  }

  std::vector<uint8_t> pixels(BareClient::kPageRoom);
  return compareStackWith(scanner, [&] {
    // The four distinct pages are decoded five times each, which makes twenty.
    for (unsigned page = 0; page < kPages; ++page) {
      for (const BareClient::Block& block : pages[page % kDistinctPages]) {
        test::decodeWithLibjpeg(block.bytes, std::span(pixels).first(block.pixelBytes));
      }
    }
  });
}

Result measureRawStack(Blocks blocks) {
  // A scanner serves one host at a time.
  const ScannerProcess scanner(endlessScanner(blocks, kDistinctPages));
  // The bare client and the script host stay connected through all rounds, so each needs its own.
  const ScannerProcess twin(endlessScanner(blocks, kDistinctPages));
  BareClient client(twin.address(), blocks);
  return compareStackWith(scanner, [&] {
    for (unsigned page = 0; page < kPages; ++page) {
      // What the host's bitmaps are made of. The heap's small pages would slow the reference down.
      platform::GrowingMemory buffer;
      require(buffer.growTo(BareClient::kPageRoom), "no memory");
      client.readPage({buffer.data(), buffer.size()});
    }
  });
}

// Twice the resolution means four times the pixels, so a cost that grows with the pixels alone
// gives a ratio of 4. The limit of 4.5 leaves an eighth on top for everything else.
Result measureLargePage(Blocks blocks) {
  const ScannerProcess scanner(endlessScanner(blocks, 1));
  ScriptHost host(scanner.address());
  const auto timePageAt = [&](const std::string& dpi) {
    // The first page opens the session, which would flatter the ratio.
    host.run("open(" + dpi + ") getImage() release()");
    return millisecondsFor([&] { host.run("getImage()"); }, Clock::Wall);
  };
  return alternate([&] { return timePageAt("600"); }, [&] { return timePageAt("300"); });
}

}  // namespace

std::vector<Benchmark> throughputBenchmarks() {
  return {
      {"20 pages through GetNextImage, JPEG", "libjpeg-turbo merely decoding", costAtMost(2),
       measureJpegStack},
      {"20 pages through GetNextImage, raw", "a bare client", costAtMost(2.5),
       [] { return measureRawStack(Blocks::Raw); }},
      {"20 pages through GetNextImage, encrypted", "a bare client", costAtMost(2.5),
       [] { return measureRawStack(Blocks::RawEncrypted); }},
      {"GetImage at 600 dpi, JPEG", "the same at 300 dpi", costAtMost(4.5),
       [] { return measureLargePage(Blocks::Jpeg); }},
      {"GetImage at 600 dpi, raw", "the same at 300 dpi", costAtMost(4.5),
       [] { return measureLargePage(Blocks::Raw); }},
  };
}

}  // namespace bench
