// A simulated scanner and a host that knows it: what most tests begin with.
#pragma once

#include <optional>

#include "host.h"

namespace test {

// The four ways in which a script gets pages, by the function that hands them over.
enum class Way { Acquire, GetImage, GetAllImages, GetNextImage };
inline constexpr Way kWays[] = {Way::Acquire, Way::GetImage, Way::GetAllImages, Way::GetNextImage};
std::string nameOf(Way way);

// Sheets of 240 by 320 pixels at the one resolution on offer, which travel raw in ten blocks.
inline constexpr unsigned kDpi = 100;
simulator::Settings smallScanner(unsigned sheets);

// The replies of the calls that gave pages or were meant to.
using Transfer = std::vector<Reply>;
std::vector<Page> pagesOf(const Transfer& transfer);

// As the plug-in writes it to standard error.
inline Texts errorKey(const std::string& key) { return {"Error:" + key}; }

class Desk {
 public:
  using Recorder = RegistryValues (*)(const std::string& address);

  // The Lua global `dsm` is open, and the source is not yet.
  explicit Desk(const simulator::Settings& settings,
                std::unique_ptr<Machine> computer = machineUnderTest(),
                Recorder recorder = networkScanner, const Texts& variables = {});

  void openDsm(Host& in) const;

  // Sets it to kDpi, colour and the feeder.
  void openSource();

  // Takes pages until the feeder is empty or a call gives none; Acquire is called once for each
  // sheet. The count is InitTransfer's argument, as Lua.
  Transfer scan(Way way, const std::string& count = "");

  // So many sheets, and the transfer that follows must bring just these.
  void expectToScan(Way way, unsigned sheets);
  // Whether these are the first that the scanner served since the feeder was loaded.
  void expectServed(const std::vector<Page>& pages, unsigned factor = 1) const;

  void loadFeeder(unsigned sheets);

  const std::unique_ptr<Machine> machine;
  std::optional<simulator::Scanner> scanner;
  Host host;

 private:
  Transfer takePageByPage(Way way);

  // The address is this test's own, so the key is too.
  const std::string key_ = "Software\\kf test " + scanner->address();
  unsigned sheets_;
  size_t servedBefore_ = 0;
};

}  // namespace test
