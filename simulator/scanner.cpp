/*
 * Passes a test's calls on to the Server, whose thread talks to the host. Faults, hooks and the
 * record live in Server::Shared and are reached under its lock through get, set, update and
 * waitUntil, while paper, the Start button and the reservation go straight to the device. What is
 * read from the record is a copy, so it stays as it was while the scan goes on.
 */
#include "simulator/scanner.h"

#include <algorithm>

#include "simulator/server.h"

namespace simulator {
namespace {

using Shared = Server::Shared;

constexpr std::chrono::minutes kPatience{1};

bool waitFor(Server& server, const std::function<bool(const Shared&)>& condition) {
  return server.waitUntil(std::chrono::steady_clock::now() + kPatience, condition);
}

}  // namespace

Scanner::Scanner(Settings settings) : server_(std::make_unique<Server>(std::move(settings))) {}

// Defined here because the unique_ptr needs the complete Server to delete it.
Scanner::~Scanner() = default;

const std::string& Scanner::address() const { return server_->address(); }

void Scanner::loadFeeder(unsigned sheets) { server_->device().loadFeeder(sheets); }

void Scanner::pressStart() { server_->device().pressStart(); }

void Scanner::inject(Fault fault, When when) {
  server_->update([&](Shared& shared) { shared.faults.add(std::move(fault), when); });
}

// Drops the faults still waiting to strike. A stall that has begun goes on until resume.
void Scanner::clearFaults() { server_->set(&Shared::faults, {}); }

void Scanner::resume() { server_->set(&Shared::stalled, false); }

void Scanner::onCommand(std::function<void(const Command&)> hook) {
  server_->set(&Shared::onCommand, std::move(hook));
}

void Scanner::onPage(std::function<void(const ServedPage&)> hook) {
  server_->set(&Shared::onPage, std::move(hook));
}

void Scanner::whileStalled(std::function<void()> hook) {
  server_->set(&Shared::whileStalled, std::move(hook));
}

// Looks through the whole record each time something shared changes, under the server's lock. That
// mutex is not recursive, so a `matches` that called the scanner would lock it twice.
bool Scanner::waitForCommand(const std::function<bool(const Command&)>& matches) const {
  return waitFor(*server_, [&](const Shared& shared) {
    return std::any_of(shared.commands.begin(), shared.commands.end(), matches);
  });
}

bool Scanner::waitForCommand(Opcode opcode, unsigned count) const {
  return waitFor(*server_, [&](const Shared& shared) {
    return std::count_if(shared.commands.begin(), shared.commands.end(),
                         [&](const Command& command) { return command.opcode == opcode; }) >= count;
  });
}

// Also true at once when no host has connected yet. After a connection, the flag falls only when
// the device has been reset.
bool Scanner::waitForDisconnect() const {
  return waitFor(*server_, [](const Shared& shared) { return !shared.connected; });
}

std::vector<Command> Scanner::commands() const { return server_->get(&Shared::commands); }

std::vector<Opcode> Scanner::opcodes() const {
  std::vector<Opcode> opcodes;
  for (const Command& command : commands()) opcodes.push_back(command.opcode);
  return opcodes;
}

Bytes Scanner::received() const { return server_->get(&Shared::received); }

std::vector<ServedPage> Scanner::pages() const { return server_->get(&Shared::pages); }

std::vector<Login> Scanner::logins() const { return server_->get(&Shared::logins); }

Bytes Scanner::sessionKey() const { return server_->get(&Shared::sessionKey); }

bool Scanner::reserved() const { return server_->device().reserved(); }

// Drawn on the caller's thread, so it equals the page that was sent only if `draw` gives the same
// image each time.
Image Scanner::uprightImage(const ServedPage& page) const {
  return server_->settings().paper.draw(page.design);
}

Image Scanner::sentImage(const ServedPage& page) const {
  return sentImageOf(page, server_->settings());
}

std::vector<Block> Scanner::blocks(const ServedPage& page) const {
  return blocksOf(page, server_->settings());
}

}  // namespace simulator
