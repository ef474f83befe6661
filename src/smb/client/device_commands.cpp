/*
 * Looks a control command up in a table of rules, tests the minor against its rule and runs its
 * action. runCommand keeps a use of the circuit and the share while the action works, and passes
 * the record as an untyped pointer that the action casts. Negotiate and tree connect obtain a new
 * object, which bind stores in the minor or gives back; closeSession empties both fields. All of
 * it is entered under the global lock, but state read before a call that sleeps may have changed
 * after it.
 */
#include "smb/client/device_commands.h"

#include <algorithm>
#include <utility>

#include "smb/client/connections.h"
#include "smb/client/device_requests.h"
#include "smb/client/request_queue.h"
#include "smb/client/wire_text.h"

namespace smb {
namespace {

struct Call {
  Device& device;
  void* argument;
  const Context& context;

  template <typename Record>
  Record& record() const {
    // Nothing checks the type here. The action must name the record that belongs to its command,
    // and its rule must have ruled out a null argument.
    return *static_cast<Record*>(argument);
  }
};

// The field is cleared first, since the release may sleep.
void unbind(auto*& field, const Context& context) KF_REQUIRES(globalLock()) {
  if (auto* object = std::exchange(field, nullptr)) smb_co_rele(*object, context);
}

// While the command slept, another thread may have closed the minor or filled the field.
template <typename Object>
Error bind(const Call& call, Object*& field, Object* object) KF_REQUIRES(globalLock()) {
  // Two threads may both negotiate on an empty minor. The first to come back fills the field, and
  // the second releases its circuit and answers AlreadyConnected.
  if (call.device.open && !field) {
    field = object;
    return Error::None;
  }
  smb_co_rele(*object, call.context);
  // Read again, as the minor may have been closed during the release.
  return call.device.open ? Error::AlreadyConnected : Error::BadDescriptor;
}

Error negotiate(const Call& call) KF_REQUIRES(globalLock()) {
  Circuit* circuit = nullptr;
  // The options go by reference, so an interrupt from another thread reaches a negotiate that is
  // waiting.
  const Error error = smb_devreq_negotiate(call.record<NegotiateRecord>(), call.context, circuit,
                                           call.device.connectOptions);
  return failed(error) ? error : bind(call, call.device.circuit, circuit);
}

Error setUpSession(const Call& call) KF_REQUIRES(globalLock()) {
  return smb_sm_ssnsetup(*call.device.circuit, call.record<SessionSetupRecord>(), call.context);
}

Error connectTree(const Call& call) KF_REQUIRES(globalLock()) {
  Share* share = nullptr;
  const Error error =
      smb_sm_tcon(*call.device.circuit, call.record<TreeRecord>(), share, call.context);
  return failed(error) ? error : bind(call, call.device.share, share);
}

Error disconnectTree(const Call& call) KF_REQUIRES(globalLock()) {
  unbind(call.device.share, call.context);
  return Error::None;
}

Error sendSimpleRequest(const Call& call) KF_REQUIRES(globalLock()) {
  return smb_devreq_simple(call.record<SimpleRequestRecord>(), *call.device.share, call.context);
}

Error transact(const Call& call) KF_REQUIRES(globalLock()) {
  return smb_devreq_t2(*call.device.share, call.record<TransactionRecord>(), call.context);
}

template <Direction direction>
Error transfer(const Call& call) KF_REQUIRES(globalLock()) {
  return transferFileData(*call.device.share, call.record<TransferRecord>(), direction,
                          call.context);
}

Error endSession(const Call& call) KF_REQUIRES(globalLock()) {
  closeSession(call.device, call.context);
  return Error::None;
}

Error interrupt(const Call& call) KF_REQUIRES(globalLock()) {
  call.device.connectOptions.interrupted = true;
  return Error::None;
}

Error cancel(const Call& call) KF_REQUIRES(globalLock()) {
  // Nothing here resets the flag, so a second cancel has nothing left to do. From the first on
  // even CloseSession answers Cancelled, while smb_device_close still works.
  if (std::exchange(call.device.cancelled, true)) return Error::None;
  if (Circuit* circuit = call.device.circuit) {
    circuit->cancelled = true;
    smb_iod_cancel_all(circuit->io);
  }
  return interrupt(call);
}

Error getSessionState(const Call& call) KF_REQUIRES(globalLock()) {
  const Circuit* circuit = call.device.circuit;
  const bool isConnected = circuit && !smb_nbst_fatal(circuit->transport.get(), Error::None);
  // The state goes into the record as an error's number; the command itself succeeds either way.
  call.record<uint16_t>() = uint16_t(isConnected ? Error::AlreadyConnected : Error::NotConnected);
  return Error::None;
}

Error getHeaderFlags2(const Call& call) KF_REQUIRES(globalLock()) {
  call.record<uint16_t>() = call.device.circuit->headerFlags2;
  return Error::None;
}

Error getCircuitFlags(const Call& call) KF_REQUIRES(globalLock()) {
  call.record<uint32_t>() = call.device.circuit->flags;
  return Error::None;
}

Error getServerNames(const Call& call) KF_REQUIRES(globalLock()) {
  const ServerFacts& server = call.device.circuit->server;
  auto& names = call.record<ServerNamesRecord>();
  if (!server.operatingSystem.empty()) {
    smb_bounded_copy(names.operatingSystem, server.operatingSystem);
  }
  if (!server.lanManager.empty()) smb_bounded_copy(names.lanManager, server.lanManager);
  return Error::None;
}

enum class Argument { None, Output, Versioned };
// NothingBound wants neither circuit nor share, CircuitAlone a circuit without a share, Circuit
// one with or without.
enum class Needs { Nothing, NothingBound, Circuit, CircuitAlone, Share };

struct Rule {
  Control command;
  Argument argument;
  Needs needs;
  Error (*action)(const Call&);
  bool survivesCancel = false;
};

constexpr bool kSurvivesCancel = true;

// A command without a row answers NoDevice. Actions such as connectTree dereference the circuit or
// share untested, so the needs in a row must cover what its action uses.
constexpr Rule kRules[] = {
    {Control::Negotiate, Argument::Versioned, Needs::NothingBound, negotiate},
    {Control::SessionSetup, Argument::Versioned, Needs::CircuitAlone, setUpSession},
    {Control::TreeConnect, Argument::Versioned, Needs::CircuitAlone, connectTree},
    {Control::TreeDisconnect, Argument::Versioned, Needs::Share, disconnectTree},
    {Control::SimpleRequest, Argument::Versioned, Needs::Share, sendSimpleRequest},
    {Control::Transaction, Argument::Versioned, Needs::Share, transact},
    {Control::Read, Argument::Versioned, Needs::Share, transfer<Direction::Read>},
    {Control::Write, Argument::Versioned, Needs::Share, transfer<Direction::Write>},
    {Control::CloseSession, Argument::None, Needs::Circuit, endSession},
    {Control::Interrupt, Argument::None, Needs::Nothing, interrupt},
    {Control::Cancel, Argument::None, Needs::Nothing, cancel, kSurvivesCancel},
    {Control::SessionState, Argument::Output, Needs::Nothing, getSessionState, kSurvivesCancel},
    {Control::HeaderFlags2, Argument::Output, Needs::Circuit, getHeaderFlags2, kSurvivesCancel},
    {Control::CircuitFlags, Argument::Output, Needs::Circuit, getCircuitFlags, kSurvivesCancel},
    {Control::ServerNames, Argument::Output, Needs::Circuit, getServerNames, kSurvivesCancel},
};

Error check(Needs needs, const Device& device) KF_REQUIRES(globalLock()) {
  if (needs == Needs::Nothing) return Error::None;
  if (needs == Needs::Share) return device.share ? Error::None : Error::NotConnected;
  // TreeConnect with a share already bound stops here with AlreadyConnected; with neither bound it
  // gets to the last line and NotConnected.
  if (needs != Needs::Circuit && device.share) return Error::AlreadyConnected;
  if (needs == Needs::NothingBound) return device.circuit ? Error::AlreadyConnected : Error::None;
  return device.circuit ? Error::None : Error::NotConnected;
}

bool isGood(Argument kind, const void* argument) {
  if (kind == Argument::None) return true;
  // Only a versioned record is read, so an output record may arrive uninitialised.
  return argument &&
         (kind == Argument::Output || *static_cast<const uint32_t*>(argument) == kRecordVersion);
}

}  // namespace

Error runCommand(Device& device, Control command, void* argument) {
  const auto rule = std::ranges::find(kRules, command, &Rule::command);
  if (rule == std::end(kRules)) return Error::NoDevice;
  // Comes before the argument's test, so a cancelled minor answers Cancelled even to a null
  // record.
  if (device.cancelled && !rule->survivesCancel) return Error::Cancelled;
  if (!isGood(rule->argument, argument)) return Error::InvalidArgument;
  if (const Error error = check(rule->needs, device); failed(error)) return error;

  // Another thread may make the minor let go of them while the command sleeps.
  const Context context{};
  // Either pointer may be null here, as for Negotiate. The share's use, made last, ends first.
  const Use circuit(device.circuit, context);
  const Use share(device.share, context);
  return rule->action({device, argument, context});
}

void closeSession(Device& device, const Context& context) {
  // The circuit is taken out before the share's release can sleep, so no other thread finds it
  // half closed, yet its own use lasts until the share is let go.
  Circuit* circuit = std::exchange(device.circuit, nullptr);
  unbind(device.share, context);
  unbind(circuit, context);
}

}  // namespace smb
