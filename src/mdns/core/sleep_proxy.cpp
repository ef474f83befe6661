#include "mdns/core/sleep_proxy.h"

#include <algorithm>
#include <memory>
#include <new>

#include "mdns/core/deregistration.h"
#include "mdns/core/lock.h"
#include "mdns/core/message_dump.h"
#include "mdns/core/message_io.h"
#include "mdns/core/registration.h"
#include "mdns/core/sleep.h"
#include "mdns/core/walk.h"
#include "mdns/must_succeed.h"
#include "mdns/wire/message_writer.h"
#include "mdns/wire/reverse_name.h"

namespace mdns {
namespace {

constexpr uint32_t kMostProxyRecords = 10000;
constexpr uint32_t kLongestProxyLease = 86400;

// A sleeper's own messages may still be under way for a while after it has registered.
constexpr Ticks kFreshRegistration = seconds(60);

struct Registration {
  uint32_t lease = 0;
  OwnerData owner;
};

// The platform is told once the changes move on to another interface.
void noteProxyListChange(mDNS& m, InterfaceId id) {
  if (!covers(m.ProxyListChanged, id)) m.Platform->mDNSPlatformProxyListChanged(m.ProxyListChanged);
  m.ProxyListChanged = id;
}

bool belongsTo(const AuthRecord& rr, const OwnerData& owner, InterfaceId id) {
  return rr.resrec.InterfaceID == id && rr.owner.hostAddress == owner.hostAddress;
}

void clearEarlierSleep(mDNS& m, const OwnerData& owner, InterfaceId id) {
  ClearProxyRecords(m, owner, m.DuplicateList, id);
  ClearProxyRecords(m, owner, m.RecordList, id);
}

Registration readRegistration(mDNS& m, const ReceivedMessage& update) {
  constexpr size_t kBothOptions = 2 * kOptionHeaderSize + kLeaseOptionLength + kShortOwnerLength;
  Registration registration;
  for (const Option& option : readOptions(m, update, kBothOptions)) {
    if (option.code == OptionCode::Lease) {
      registration.lease = std::min(option.lease, kLongestProxyLease);
    }
    if (option.code == OptionCode::Owner && option.owner.version == 0) {
      registration.owner = option.owner;
    }
  }
  return registration;
}

std::unique_ptr<AuthRecord> proxyCopyOf(const ResourceRecord& received) {
  const Bytes data = clip(received.rdata, 0, RecordDataMemoryLength(received));
  std::unique_ptr<AuthRecord> rr(new (std::nothrow) AuthRecord);
  if (!rr || !rr->rdatastorage.reserve(data.size())) return nullptr;
  mDNS_SetupResourceRecord(*rr, {}, received.InterfaceID, received.rrtype, received.ttl,
                           received.hasUniqueBit() ? RecordKindUnique : RecordKindShared,
                           AuthRecordAny, SPSRecordCallback, rr.get());
  rr->namestorage = copyOf(received.name);
  setData(rr->resrec, data);
  rr->forceMulticast = true;
  return rr;
}

bool hold(mDNS& m, const ResourceRecord& received, const Registration& registration) {
  std::unique_ptr<AuthRecord> copy = proxyCopyOf(received);
  if (!copy) return false;
  ClearIdenticalProxyRecords(m, registration.owner, m.DuplicateList, received);
  ClearIdenticalProxyRecords(m, registration.owner, m.RecordList, received);

  copy->owner = registration.owner;
  copy->timeReceived = m.timenow;
  copy->expiry = m.timenow + seconds(registration.lease);
  if (received.rrtype == DnsType::PTR &&
      GetIPFromName(copy->proxiedAddress, received.name, ReverseMappingKind(received.name)) ==
          StatusOk) {
    noteProxyListChange(m, received.InterfaceID);
  }
  if (mDNS_Register_internal(m, *copy) != StatusOk) return false;

  // Its callback frees it.
  AuthRecord& rr = *copy.release();
  pullForward(m.NextProxyPurgeTime, rr.expiry);
  if ((m.PlatformQuirks & kQuirkLimitedIPv6) && rr.resrec.rrtype == DnsType::AAAA) {
    rr.resrec.ttl = 0;
  }
  ++m.ProxyRecordCount;
  RecomputeSleepPermission(m);
  logProxy("SPS Registered %4d %X %s", m.ProxyRecordCount, rr.kind(), rr.resrec);
  return true;
}

ResponseCode checkRegistration(const mDNS& m, const Registration& registration, uint32_t records,
                               const Envelope& envelope) {
  constexpr int kLoggedRefusals = 100;
  static LogQuota incomplete(kLoggedRefusals);
  static LogQuota tooLarge(kLoggedRefusals);
  if (registration.lease == 0 || !registration.owner.isSet()) {
    if (incomplete.take()) {
      logError("Refusing sleep proxy registration from %#a:%d:%s%s", envelope.source,
               envelope.sourcePort, registration.lease ? "" : " No lease",
               registration.owner.isSet() ? "" : " No owner");
    }
    return ResponseCode::FormatError;
  }
  if (m.ProxyRecordCount + records <= kMostProxyRecords) return ResponseCode::NoError;
  if (tooLarge.take()) {
    logError("Refusing sleep proxy registration from %#a:%d: Too many records %d + %d = %d > %d",
             envelope.source, envelope.sourcePort, m.ProxyRecordCount, records,
             m.ProxyRecordCount + records, kMostProxyRecords);
  }
  return ResponseCode::Refused;
}

// What was taken before a refusal stays held.
ResponseCode holdRecords(mDNS& m, const ReceivedMessage& update, const Registration& registration,
                         const Envelope& envelope) {
  const OwnerData& owner = registration.owner;
  logProxy("Received Update for H-MAC %.6a I-MAC %.6a Password %s seq %d", owner.hostAddress,
           owner.interfaceAddress, kPasswordMask, owner.sequence);
  bool isHeld = true;
  readSection(m, update, Section::Authorities, envelope.InterfaceID, [&](const ResourceRecord& rr) {
    isHeld = rr.isNegative() || hold(m, rr, registration);
    return isHeld;
  });
  if (isHeld) return ResponseCode::NoError;
  logError("Refusing sleep proxy registration from %#a:%d: Out of memory", envelope.source,
           envelope.sourcePort);
  clearEarlierSleep(m, owner, envelope.InterfaceID);
  return ResponseCode::Refused;
}

void wakeOwner(mDNS& m, const AuthRecord& rr) {
  const InterfaceId id = rr.resrec.InterfaceID;
  const ResponderLock lock(m, "SPSRecordCallback");
  logError("%-7s Conflicting mDNS -- waking %.6a %s", interfaceNameOf(m, id), rr.owner.hostAddress,
           rr.resrec);
  if (!rr.isProxied()) return;
  SendWakeupPacket(m, id, rr.owner.interfaceAddress, rr.owner.password);
  ScheduleWakeup(m, id, rr.owner);
}

}  // namespace

void HandleProxyRegistration(mDNS& m, const ReceivedMessage& update, const Envelope& envelope) {
  const InterfaceId id = envelope.InterfaceID;
  logProxy("Received Update %s", summaryOf(update, envelope));
  if (!isSet(id) || !m.SPSSocket || envelope.destinationPort != m.SPSSocket->port ||
      !SourceIsLocalSubnet(m, id, envelope.source)) {
    return;
  }
  if (logSettings.packetLogging) LogMessageDump(StatusOk, Direction::Received, update, envelope);

  const Registration registration = readRegistration(m, update);
  ResponseCode code = checkRegistration(m, registration, update.header.authorities, envelope);
  if (code == ResponseCode::NoError) code = holdRecords(m, update, registration, envelope);

  InitDNSMessageHeader(m.OutMessage, update.header.id,
                       uint16_t(MessageKind::UpdateResponse) | uint16_t(code));
  if (code == ResponseCode::NoError) {
    putOptionRecord(m.OutMessage, {.code = OptionCode::Lease, .lease = registration.lease},
                    kStandardTtl);
  }
  // A client whose reply is lost registers again.
  static_cast<void>(
      mDNSSendDNSMessage(m, m.OutMessage, {envelope.source, envelope.sourcePort, id, m.SPSSocket}));
}

void dropQuietly(mDNS& m, AuthRecord& rr) {
  // One that is deregistering could not be deregistered again.
  if (rr.kind() == RecordKindDeregistering) rr.resrec.RecordType = RecordKindShared;
  rr.owner.hostAddress = {};
  rr.needsGoodbye = false;
  // A held record that is already gone needs nothing more.
  static_cast<void>(mDNS_Deregister_internal(m, rr, DeregistrationMode::Normal));
}

void ClearIdenticalProxyRecords(mDNS& m, const OwnerData& owner, AuthRecord* first,
                                const ResourceRecord& received) {
  walkRecords(m, first, "ClearIdenticalProxyRecords", [&](AuthRecord& rr) {
    if (!belongsTo(rr, owner, received.InterfaceID) || !areIdentical(rr.resrec, received)) return;
    logProxy("ClearIdenticalProxyRecords: Removing %3d H-MAC %.6a I-MAC %.6a %d %d %s",
             m.ProxyRecordCount, rr.owner.hostAddress, rr.owner.interfaceAddress, rr.owner.sequence,
             owner.sequence, rr.resrec);
    dropQuietly(m, rr);
    noteProxyListChange(m, received.InterfaceID);
  });
}

void ClearProxyRecords(mDNS& m, const OwnerData& owner, AuthRecord* first, InterfaceId id) {
  walkRecords(m, first, "ClearProxyRecords", [&](AuthRecord& rr) {
    const bool isCurrent =
        rr.owner.sequence == owner.sequence && m.timenow - rr.timeReceived <= kFreshRegistration;
    if (!belongsTo(rr, owner, id) || isCurrent) return;
    logProxy("ClearProxyRecords: Removing %3d AC %2d %02X H-MAC %.6a I-MAC %.6a %d %d %s",
             m.ProxyRecordCount, rr.announceCount, rr.kind(), rr.owner.hostAddress,
             rr.owner.interfaceAddress, rr.owner.sequence, owner.sequence, rr.resrec);
    dropQuietly(m, rr);
    noteProxyListChange(m, id);
  });
}

void dropRecordsOfAwakeOwners(mDNS& m, std::span<const Option> options, InterfaceId id) {
  for (const Option& option : options) {
    if (option.code == OptionCode::Owner && option.owner.version == 0 && option.owner.isSet()) {
      clearEarlierSleep(m, option.owner, id);
    }
  }
}

void ScheduleWakeup(mDNS& m, InterfaceId id, const OwnerData& owner) {
  if (!owner.isSet()) return logError("ScheduleWakeup ERROR: Target HMAC is zero");
  ScheduleWakeupForList(m, id, owner, m.DuplicateList);
  ScheduleWakeupForList(m, id, owner, m.RecordList);
}

void ScheduleWakeupForList(mDNS& m, InterfaceId id, const OwnerData& owner, AuthRecord* first) {
  if (!owner.isSet()) return logError("ScheduleWakeupForList ERROR: Target HMAC is zero");

  // Held records stay listed, so no cursor is needed; a caller further up may be using it.
  for (AuthRecord& rr : each(first)) {
    if (!belongsTo(rr, owner, id) || rr.kind() == RecordKindDeregistering) continue;
    logInfo("ScheduleWakeupForList: Scheduling wakeup packets for %s", rr.resrec);
    // It is in the list being walked, and not yet going.
    mustSucceed(mDNS_Deregister_internal(m, rr, DeregistrationMode::Normal));
  }
}

void SendWakeupPacket(mDNS& m, InterfaceId id, const HardwareAddress& target,
                      const std::array<uint8_t, 6>& password) {
  constexpr uint16_t kWakeOnLanType = 0x0842;
  constexpr int kTargetCopies = 16;
  constexpr HardwareAddress kAllOnes = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

  const NetworkInterfaceInfo* intf = LookupInterfaceByID(m, id);
  if (!intf) return logError("SendARP: No interface with InterfaceID %p found", id);

  // The broadcast is for switches that have forgotten where the sleeper is.
  for (const HardwareAddress& destination : {target, kAllOnes}) {
    WireWriter frame(m.OutMessage.bytes);
    frame.bytes(destination);
    frame.bytes(intf->HardwareAddress);
    frame.u16(kWakeOnLanType);
    frame.bytes(kAllOnes);
    for (int i = 0; i < kTargetCopies; ++i) frame.bytes(target);
    frame.bytes(password);
    m.Platform->mDNSPlatformSendFrame(frame.written(), id);
  }
}

void SPSRecordCallback(mDNS& m, AuthRecord& rr, Status status) {
  if (status != StatusOk && status != StatusMemoryFree) {
    logInfo("SPS Callback %d %s", status, rr.resrec);
  }
  if (status == StatusNameConflict) wakeOwner(m, rr);
  if (status != StatusNameConflict && status != StatusMemoryFree) return;
  --m.ProxyRecordCount;
  delete &rr;
  RecomputeSleepPermission(m);
}

}  // namespace mdns
