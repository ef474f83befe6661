// A script that calls the functions of the Lua table in any order, with any arguments, also from
// CallBack and from coroutines, while the scanner misbehaves and memory runs out. Two bytes choose
// the scanner, and the rest are the steps.

#include <atomic>
#include <cstdlib>
#include <lua.hpp>

#include "framework/init.h"
#include "host/engine.h"
#include "imaging/debug_logger.h"
#include "plugin/lua/functions.h"
#include "plugin/rig/scan_rig.h"
#include "primitives/byte_reader.h"
#include "support/process_usage.h"
#include "support/scarce_memory.h"
#include "support/test_clock.h"

namespace {

using namespace std::chrono_literals;
using namespace simulator;
using primitives::ByteReader;
using test::ScarceMemory;

// Larger pages reach no other code, so here is where memory runs out.
constexpr size_t kLargestGranted = 1 << 20;

// A job may go on for ever, so the scanner hangs up after this many commands.
constexpr unsigned kMostCommands = 250;
constexpr unsigned kMostSteps = 60;
// An exclusive bound: a call gets at most four arguments besides dsm.
constexpr unsigned kMostArguments = 5;

// No text may name a folder, since previews would be written there.
constexpr const char* kValues[] = {"out",
                                   "nil",
                                   "true",
                                   "false",
                                   "dsm",
                                   "kf",
                                   "print",
                                   "io.stdout",
                                   "page",
                                   "out .. '/missing'",
                                   "''",
                                   "('x'):rep(5000)",
                                   "'\\0\\255%s\\''",
                                   "'12'",
                                   "key",
                                   "'TWPT_BW'",
                                   "'TWPT_GRAY'",
                                   "'TWPT_RGB'",
                                   "'Flat'",
                                   "'ADF'",
                                   "'Auto'",
                                   "'Duplex'",
                                   "'Duplex (LongEdge)'",
                                   "'Duplex (ShortEdge)'",
                                   "'DISABLED'",
                                   "'PERCEPTUAL'",
                                   "'SATURATION'",
                                   "'ACCOUNTING'",
                                   "'PINCODE'",
                                   "'PINCODE_PASSWORD'",
                                   "'GROUP'",
                                   "'alice'",
                                   "'secret'",
                                   "0",
                                   "1",
                                   "2",
                                   "7",
                                   "75",
                                   "100",
                                   "150",
                                   "200",
                                   "250",
                                   "300",
                                   "600",
                                   "1200",
                                   "4800",
                                   "40001",
                                   "65535",
                                   "2^31",
                                   "2^32",
                                   "1e300",
                                   "-1",
                                   "0.01",
                                   "0.11",
                                   "0.3",
                                   "0.6",
                                   "2.996",
                                   "255.999",
                                   "1/0",
                                   "0/0"};

constexpr State kStates[] = {State::Done,        State::NoDocument,   State::Jam,
                             State::CoverOpen,   State::WarmingUp,    State::Locked,
                             State::InvalidArea, State::Busy,         State::SecurityError,
                             State::Banknote,    State::QuotaExceeded};
constexpr Status kStatuses[] = {Status::Good, Status::CheckCondition, Status::Cancel,
                                Status::Busy, Status::InUse,          Status::NotSupported};

// Any step may be left to a later CallBack. Saving a page reads all of it.
constexpr char kScript[] = R"(
  function call(name, ...)
    local result = kf[name](...)
    for _, item in ipairs(type(result) == 'table' and result or {result}) do
      if type(item) == 'userdata' and item.save then
        page = item
        page:save('/dev/null')
      end
    end
  end

  function whenCollected(step)
    setmetatable({}, {__gc = function() if not over then step() end end})
  end

  local count, due = 0, {}
  function later(callBacks, step) due[count + callBacks] = step end
  function hook()
    count = count + 1
    if due[count] then return due[count]() end
  end
)";

// Time passes while a thread waits, so a wait for what never comes is soon over.
class ImpatientClock : public test::TestClock {
 public:
  // Moves the test clock 250 ms ahead for a real millisecond or more, whenever a waiting thread
  // asks how long it may block. A wait of 10 s thus needs 40 such moves, or little more than 40 ms
  // if the thread keeps asking.
  platform::Duration longestBlock(platform::Duration timeLeft) override {
    const auto now = std::chrono::steady_clock::now();
    if (now - lastTick_.load() >= 1ms) {
      lastTick_ = now;
      advance(250ms);
    }
    return TestClock::longestBlock(timeLeft);
  }

 private:
  std::atomic<std::chrono::steady_clock::time_point> lastTick_;
};

void require(bool holds) {
  if (!holds) std::abort();
}

// Spends one byte, so entries after the 256th could not be reached. The result is a copy, which
// chooseFault() relies on, because its array is gone when it returns.
template <typename Items>
auto pick(ByteReader& input, const Items& items) {
  return items[input.u8() % std::size(items)];
}

// Takes the digits of a number one by one, each with a base of its own.
class Choices {
 public:
  // From 7, below(4) returns 3 and leaves 1, from which flag() returns true and leaves 0. After
  // that every choice is 0. The order of the calls decides what a number means, so a choice
  // inserted between others changes what existing inputs do.
  explicit Choices(unsigned number) : number_(number) {}
  unsigned below(unsigned count) { return std::exchange(number_, number_ / count) % count; }
  bool flag() { return below(2) != 0; }

 private:
  unsigned number_;
};

Image blankPage(const PageDesign& design) { return {design.width, design.height, design.mode}; }

// The choices have 32768 combinations, which the 16 bits given by the caller cover twice. One more
// flag still fits; beyond that, some combinations would be out of reach.
Settings chooseScanner(Choices choices) {
  Settings settings = {.model = {.width = 480, .flatbedLength = 360, .feederLength = 600},
                       .paper = {.draw = blankPage},
                       .timing = {.pressStartAfter = 2},
                       .keepRecord = false};
  if (choices.flag()) settings.coding = {JpegOptions{}, JbigOptions{}};
  settings.coding.colorPlanes = choices.flag();
  // Gives 64, 16, 4 or 1 lines.
  settings.coding.blockLines = uint16_t(64 >> 2 * choices.below(4));
  settings.model.rotation = Rotation(choices.below(4));
  // Leaves 7, 5, 3 or 1 resolutions.
  settings.model.resolutions.resize(7 - 2 * choices.below(4));
  settings.model.anotherPage = choices.flag();
  // Gives 100, 145, 30 or 75 percent, so pages come out both longer and shorter than designed.
  settings.paper.lengthPercent = 100 + 45 * choices.flag() - 70 * choices.flag();
  settings.security.encryptBlocks = choices.below(4) == 3;
  if (choices.below(4) == 3) settings.security.account.emplace();
  return settings;
}

std::string chooseValue(ByteReader& input) {
  // The four choices past the end of kValues build tables of 2 to 5 values.
  const size_t choice = input.u8() % (std::size(kValues) + 4);
  if (choice < std::size(kValues)) return kValues[choice];
  std::string table = "{";
  for (size_t count = choice - std::size(kValues) + 2; count > 0; --count) {
    table.append(pick(input, kValues)).append(",");
  }
  return table + "}";
}

// Goes through call() in kScript, so that any page in the result is saved and kept for later
// steps. About one call in sixteen omits dsm, and its other arguments then move to the front.
std::string chooseCall(ByteReader& input) {
  std::string call = std::string("call('") + pick(input, plugin::kFunctions).name + "'";
  Choices choices(input.u8());
  unsigned count = choices.below(kMostArguments);
  if (choices.below(16) != 15) call += ", dsm";
  for (; count > 0; --count) call += ", " + chooseValue(input);
  return call + ")";
}

// Reads both bytes whichever fault is picked, so that a fault always takes three bytes of input.
// The edits capture by value because they run on a later reply, long after this function has
// returned.
Fault chooseFault(ByteReader& input) {
  const uint8_t place = input.u8();
  const uint8_t value = input.u8();
  const Fault faults[] = {kStates[value % std::size(kStates)],
                          kStatuses[value % std::size(kStatuses)],
                          fault::Cut{place},
                          fault::Stall{place},
                          fault::Garbage{},
                          fault::Edit{[=](Bytes& reply) { reply.resize(place, value); }},
                          fault::Edit{[=](Bytes& reply) {
                            // A reply can be shorter than the place chosen. The edit before this
                            // one instead cuts or fills the reply to exactly that length.
                            if (place < reply.size()) reply[place] = value;
                          }}};
  return pick(input, faults);
}

// One script host and its scanner for the length of one input. The constructor prepares the
// script's globals, and step() then acts on the scanner, the clock or the script. What a step
// leaves behind, such as faults, due callbacks and suspended finalizers, meets the steps after it.
class Run {
 public:
  explicit Run(const Settings& settings) : rig_(settings) {
    rig_.scanner.inject(fault::Cut{}, {.command = kMostCommands, .times = When::kAlways});
    // Keeps the number of the latest command, from which step() counts ahead to place faults and
    // cancellations. The callback holds this, so a Run has to stay where it was built.
    rig_.scanner.onCommand([this](const Command& command) {
      commandCount_ = command.number;
      if (command.number == cancelAt_) host::signalCancel();
    });
    // The long brackets keep Lua from reading backslashes in the path as escapes.
    rig_.run("key = [[" + rig_.key.path() + "]] dsm:OpenSource(1)" + kScript);
  }

  // A finalizer must not keep the host from closing the manager, or open it again.
  ~Run() {
    // whenCollected() looks at this global before it runs its step. It has to be set here, before
    // the members are destroyed, because closing a Lua state runs the finalizers still pending.
    lua_pushboolean(rig_.lua(), true);
    lua_setglobal(rig_.lua(), "over");
  }

  void step(ByteReader& input);

 private:
  std::string chooseStatement(ByteReader& input);
  // By default a statement is granted more than it can ever allocate.
  void run(const std::string& statement, size_t granted = SIZE_MAX / 2,
           ScarceMemory::Shortage shortage = {});

  // The order matters. Members are destroyed from the last to the first, so the clock and the two
  // numbers used by the command callback outlive the rig.
  ImpatientClock clock_;
  std::atomic<unsigned> commandCount_ = 0;
  std::atomic<unsigned> cancelAt_ = 0;
  test::ScanRig rig_;
  ScarceMemory memory_{kLargestGranted};
};

void Run::step(ByteReader& input) {
  // Six of the sixteen values have a case of their own. The other ten run a plain statement, so
  // most steps are script.
  enum Kind { Inject, Cancel, Load, Resume, Starve, Idle, kKinds = 16 };
  switch (input.u8() % kKinds) {
    case Inject: {
      // Strikes between 0 and 31 commands after the latest one, for one to four times. Built
      // before chooseFault() is called, which fixes the order in which the bytes are read.
      const When when = {.command = commandCount_ + input.u8() % 32, .times = 1u + input.u8() % 4};
      return rig_.scanner.inject(chooseFault(input), when);
    }
    case Cancel:
      cancelAt_ = commandCount_ + input.u8() % 32;
      return;
    case Load:
      return rig_.scanner.loadFeeder(input.u8() % 4);
    case Resume:
      return rig_.scanner.resume();
    case Starve: {
      Choices choices(input.u16());
      // Drawn in a statement of its own, because the order in which arguments are evaluated is
      // unspecified. The two calls in the next line read from different sources, so either order
      // gives the same result.
      const auto shortage = ScarceMemory::Shortage(choices.below(2));
      return run(chooseStatement(input), choices.below(1024), shortage);
    }
    case Idle:
      return clock_.advance(input.u8() * 1s);
    default:
      return run(chooseStatement(input));
  }
}

// Twelve of sixteen values make a plain call. Later, Coroutine and Finalizer wrap another
// statement, which can itself be wrapped, so the nesting is as deep as the input asks for.
std::string Run::chooseStatement(ByteReader& input) {
  constexpr const char* kOthers[] = {"host.cancel()", "error()", "collectgarbage('setpause', 0)",
                                     "page = nil collectgarbage()", "coroutine.yield()"};
  enum Kind { Other, Later, Coroutine, Finalizer, kKinds = 16 };
  switch (input.u8() % kKinds) {
    case Other:
      return pick(input, kOthers);
    case Later: {
      // Counts 1 to 16 callbacks ahead. Zero would name one that hook() has already looked up, so
      // its step would not run.
      const std::string callBacks = std::to_string(input.u8() % 16 + 1);
      return "later(" + callBacks + ", function() " + chooseStatement(input) + " end)";
    }
    case Coroutine:
      // A coroutine that yields is left suspended with nothing referring to it, so the collection
      // finds it in the middle of its work.
      return "coroutine.wrap(function() " + chooseStatement(input) + " end)() collectgarbage()";
    case Finalizer:
      // Runs whenever Lua next collects the object, which can be in the midst of an unrelated
      // call.
      return "whenCollected(function() " + chooseStatement(input) + " end)";
    default:
      return chooseCall(input);
  }
}

void Run::run(const std::string& statement, size_t granted, ScarceMemory::Shortage shortage) {
  lua_State* const L = rig_.lua();
  // It may be nested too deeply for Lua.
  if (luaL_loadstring(L, statement.c_str()) == LUA_OK) {
    // Only after compiling, so that the shortage strikes the statement itself. An error from
    // lua_pcall is an ordinary outcome here and is dropped.
    memory_.runOutAfter(granted, shortage);
    lua_pcall(L, 0, 0, 0);
    memory_.replenish();
  }
  // Removes the message that a failed load or call leaves. Without this the stack would grow with
  // every failing step.
  lua_settop(L, 0);
}

}  // namespace

// Starting the framework's libraries would take longer than most scripts do.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  require(KelvaneFramework::SInit::instance().acquire());
  // Has to come before the first input, whose count of open descriptors would otherwise lack this
  // file and take it for a leak.
  ImageProcessingLogger();  // opens its file for good
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Counted before the Run exists and compared after the inner block has destroyed it, so whatever
  // the rig opens has to be closed by then.
  const ptrdiff_t descriptors = test::openDescriptors();
  {
    // Two of the at most 512 bytes go to the scanner, which leaves 510 for the steps.
    ByteReader input({data, std::min<size_t>(size, 512)});
    Run run(chooseScanner(Choices(input.u16())));
    for (unsigned steps = 0; steps < kMostSteps && input.remaining() > 0; ++steps) run.step(input);
  }
  require(test::descriptorsFallTo(descriptors));
  return 0;
}
