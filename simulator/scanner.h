#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "simulator/record.h"
#include "simulator/settings.h"

namespace simulator {

class Server;

// A simulated scanner on TCP port 9400. It listens from construction to destruction and serves one
// connection after the other, on a thread of its own. All members may be called from any thread,
// and from the hooks.
//
//   Scanner scanner({.paper = {.sheets = 2}, .coding = {.jpeg = JpegOptions{}}});
//   scanner.inject(State::Jam, {.opcode = Opcode::Read, .page = 2});
//   ... scan from scanner.address() ...
//   Image expected = scanner.uprightImage(scanner.pages().at(0));
class Scanner {
 public:
  // Throws std::system_error when it cannot listen.
  explicit Scanner(Settings settings = {});
  ~Scanner();

  const std::string& address() const;

  // So many sheets lie in the feeder from now on, and page numbers start at 1 again.
  void loadFeeder(unsigned sheets);
  void pressStart();

  // Of several faults that match a command, the one injected first strikes.
  void inject(Fault fault, When when = {});
  void clearFaults();
  // Ends a stall: what was held back is sent.
  void resume();

  // Hooks run on the scanner's thread, which does nothing else meanwhile. What they refer to must
  // outlive the scanner.

  // For each command, once it is recorded and before it is carried out.
  void onCommand(std::function<void(const Command&)> hook);
  // For each page, before its first block is announced.
  void onPage(std::function<void(const ServedPage&)> hook);
  // About every millisecond of a stall: the place to move a test's clock on.
  void whileStalled(std::function<void()> hook);

  // These wait for their event, which may have come already, and are false after a minute without
  // it. Those for commands need Settings::keepRecord, and `matches` must not call the scanner.
  bool waitForCommand(const std::function<bool(const Command&)>& matches) const;
  bool waitForCommand(Opcode opcode, unsigned count = 1) const;
  bool waitForDisconnect() const;

  std::vector<Command> commands() const;
  std::vector<Opcode> opcodes() const;
  Bytes received() const;  // every byte, of all connections
  std::vector<ServedPage> pages() const;
  std::vector<Login> logins() const;
  Bytes sessionKey() const;  // the last one agreed
  bool reserved() const;

  // Made anew at each call, so that the record stays small.
  Image uprightImage(const ServedPage& page) const;  // what the user should get
  Image sentImage(const ServedPage& page) const;     // turned as it travels
  std::vector<Block> blocks(const ServedPage& page) const;

 private:
  std::unique_ptr<Server> server_;
};

}  // namespace simulator
