/*
 * Runs one thread that accepts a host, cuts its bytes into requests, queues them as commands and
 * answers them in order. A command is recorded, and its fault chosen, when it arrives; the device
 * carries it out only when its turn comes. Shared state changes through update, which wakes every
 * waiter. Hooks are copied out under the lock and called without it, so they can use the scanner.
 */
#include "simulator/server.h"

#include <cstdio>

namespace simulator {
namespace {

constexpr std::chrono::milliseconds kStallTick{1};

template <typename Kind>
const Kind* faultOf(const Command& command) {
  return command.fault ? std::get_if<Kind>(&*command.fault) : nullptr;
}

}  // namespace

Server::Server(Settings settings)
    : settings_(std::move(settings)),
      listener_(settings_.address),
      device_(settings_, *this),
      thread_([this] { run(); }) {}

// `stopping` is set first, so that the thread finds it when it comes back to its loop, and a pause
// ends early. The join keeps the members alive until the thread is done with them.
Server::~Server() {
  set(&Shared::stopping, true);
  listener_.stop();
  thread_.join();
}

// The condition runs with mutex_ held, so it must not call get or update. It is checked once more
// when the time is up, so an event at the last moment still counts.
bool Server::waitUntil(Device::Instant time, const std::function<bool(const Shared&)>& condition) {
  std::unique_lock lock(mutex_);
  return changed_.wait_until(lock, time, [&] { return condition(shared_); });
}

void Server::run() {
  while (!get(&Shared::stopping)) {
    try {
      if (auto host = listener_.accept()) serve(*host);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "simulated scanner: connection closed: %s\n", error.what());
    }
    // Nothing may leak into the next connection, such as half a request. The flags fall last, so
    // whoever sees the disconnect finds the device reset.
    device_.reset();
    input_.clear();
    unanswered_.clear();
    update([](Shared& shared) { shared.connected = shared.stalled = false; });
  }
}

void Server::serve(Connection& host) {
  set(&Shared::connected, true);
  while (listen(host, std::nullopt)) {
    // The front stays queued while it is answered, since a stall may listen and append more. A
    // deque's push_back leaves references to its elements valid, so `command` in answer holds.
    for (; !unanswered_.empty(); unanswered_.pop_front()) {
      if (!answer(host, unanswered_.front())) return;
    }
  }
}

// This and the others that take the host are false when the connection is over.
bool Server::listen(Connection& host, std::optional<std::chrono::milliseconds> limit) {
  const auto bytes = host.receive(limit);
  if (!bytes) return false;
  if (settings_.keepRecord) {
    update([&](Shared& shared) {
      shared.received.insert(shared.received.end(), bytes->begin(), bytes->end());
    });
  }
  input_.insert(input_.end(), bytes->begin(), bytes->end());
  while (auto request = takeRequest(input_)) accept(std::move(*request));
  return true;
}

void Server::accept(Bytes request) {
  Command command{.number = ++commandCount_, .opcode = opcodeOf(request)};
  command.request = std::move(request);
  // Comes before the faults are matched, because a fault can be tied to a page.
  device_.locate(command);
  update([&](Shared& shared) {
    command.fault = shared.faults.take(command);
    // Set together with the record, so that whoever sees the command can already resume.
    if (faultOf<fault::Stall>(command)) shared.stalled = true;
    if (settings_.keepRecord) shared.commands.push_back(command);
  });
  if (const auto hook = get(&Shared::onCommand)) hook(command);
  unanswered_.push_back(std::move(command));
}

bool Server::answer(Connection& host, const Command& command) {
  const Device::Reply reply = replyTo(command);
  const auto first = [&](size_t count) { return Range{0, count}.get(*reply); };
  if (const auto* cut = faultOf<fault::Cut>(command)) {
    host.send(first(cut->afterBytes));
    return false;
  }
  if (const auto* silence = faultOf<fault::Stall>(command)) {
    const ByteView head = first(silence->afterBytes);
    // The rest is counted from the head really taken: after 10 bytes of a 32-byte reply, 22 follow
    // the stall.
    return host.send(head) && stall(host) && host.send(ByteView(*reply).subspan(head.size()));
  }
  return host.send(*reply);
}

Device::Reply Server::replyTo(const Command& command) {
  if (!command.fault) return device_.execute(command);
  // A refusal keeps the device from seeing the command at all. Other faults let it run and may
  // replace its reply with a changed copy, as the reply itself is const.
  std::optional<Bytes> faulty = refusalBy(*command.fault, command.opcode);
  if (!faulty) {
    Device::Reply reply = device_.execute(command);
    faulty = changeBy(*command.fault, *reply);
    if (!faulty) return reply;
  }
  return std::make_shared<const Bytes>(std::move(*faulty));
}

// Goes on listening, so commands that arrive meanwhile are recorded and queued. If resume came
// before this reply's turn, there is no wait.
bool Server::stall(Connection& host) {
  while (get(&Shared::stalled)) {
    if (!listen(host, kStallTick)) return false;
    if (const auto hook = get(&Shared::whileStalled)) hook();
  }
  return true;
}

void Server::pageStarted(const ServedPage& page) {
  if (settings_.keepRecord) update([&](Shared& shared) { shared.pages.push_back(page); });
  if (const auto hook = get(&Shared::onPage)) hook(page);
}

void Server::keyAgreed(const Bytes& key) { set(&Shared::sessionKey, key); }

void Server::loginTried(const Login& login) {
  if (settings_.keepRecord) update([&](Shared& shared) { shared.logins.push_back(login); });
}

void Server::pauseUntil(Device::Instant time) {
  if (time <= std::chrono::steady_clock::now()) return;
  // Waits on `stopping` instead of sleeping, so that the destructor need not sit out the pace.
  waitUntil(time, [](const Shared& shared) { return shared.stopping; });
}

}  // namespace simulator
