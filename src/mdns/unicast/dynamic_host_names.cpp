/*
 * Keeps address records registered for the host's dynamic names and picks the target name for
 * services. A change of address withdraws the stale records, and the release of each one publishes
 * it again with the address of that moment. Behind NAT the IPv4 record waits, idle, until the
 * gateway has told its external address. A host entry is owned by HostNameList until its removal,
 * and after that by its records, the last of which frees it on release. Changes that can affect a
 * service's target set NextTargetUpdate instead of updating services directly.
 */
#include "mdns/unicast/dynamic_host_names.h"

#include <algorithm>
#include <new>
#include <utility>

#include "mdns/core/deregistration.h"
#include "mdns/core/lock.h"
#include "mdns/core/questions.h"
#include "mdns/core/registration.h"
#include "mdns/core/state.h"
#include "mdns/log.h"
#include "mdns/must_succeed.h"
#include "mdns/wire/reverse_name.h"

namespace mdns {
namespace {

// For a registration to end, or an address to come.
constexpr Ticks kSettlingTime = seconds(5);

DynamicHostName* findHostName(const mDNS& m, NameView name) {
  return findIn(m.HostNameList,
                [&](const DynamicHostName& host) { return DomainNamesEqual(host.name, name); });
}

// An idle record is not in the responder's hands, so it may be rewritten, registered or freed.
bool isIdle(const AuthRecord& rr) { return rr.kind() == RecordKindUnregistered; }

// Addresses of different length compare unequal, so an IPv4 address never matches an AAAA record.
bool holds(const AuthRecord& rr, const IpAddress& address) {
  return std::ranges::equal(rr.resrec.data(), address.significantBytes());
}

std::string addressText(const AuthRecord& rr) {
  return formatText("%.*a", {rr.resrec.dataLength, rr.resrec.data()});
}

void requestTargetUpdate(mDNS& m, Ticks delay = 0) {
  // Zero would mean that no update is wanted, so a time that falls on zero becomes 1.
  m.NextTargetUpdate = (m.timenow + delay).nonZero();
}

// The record is complete but stays idle until advertise changes its kind. Its context is the host
// entry, which is how HostnameCallback finds it again.
void setUpAddressRecord(DynamicHostName& host, AuthRecord& rr, const IpAddress& address) {
  mDNS_SetupResourceRecord(rr, {}, InterfaceId::Any, address.isV4() ? DnsType::A : DnsType::AAAA,
                           kHostRecordTtl, RecordKindUnregistered, AuthRecordAny, HostnameCallback,
                           &host);
  rr.namestorage = host.name;
  setData(rr.resrec, address.significantBytes());
  rr.state = regState_Unregistered;
}

void advertise(mDNS& m, AuthRecord& rr, const char* note = "") {
  logInfo("Advertising hostname %##s IPv%d %s%s", rr.resrec.name,
          rr.resrec.rrtype == DnsType::A ? 4 : 6, addressText(rr), note);
  rr.resrec.RecordType = RecordKindKnownUnique;

  // No release would ever come for a record that was refused.
  if (mDNS_Register_internal(m, rr) != StatusOk) rr.resrec.RecordType = RecordKindUnregistered;
}

// The running request is ended first because the assignment overwrites it whole.
// RegisterHostnameRecord gets the answer and finds the host through clientContext.
void askForExternalAddress(mDNS& m, DynamicHostName& host) {
  endNatOperation(m, host.addressRequest);
  host.addressRequest = {.clientCallback = RegisterHostnameRecord, .clientContext = &host};
  // It has just been ended, so it is not in NATList.
  mustSucceed(mDNS_StartNATOperation_internal(m, host.addressRequest));
}

// The release of the last record frees the entry.
void retire(mDNS& m, DynamicHostName* host) {
  const auto toWithdraw = [&](AuthRecord& rr, int version) -> AuthRecord* {
    if (isIdle(rr) || rr.state == regState_Unregistered) return nullptr;
    logInfo("mDNS_RemoveDynDNSHostName removing v%d %##s", version, host->name);
    return &rr;
  };
  // Both choices are made before either record is withdrawn, because the release of the last one
  // may free the host. The loop below therefore reads this array and not the host.
  AuthRecord* const records[] = {toWithdraw(host->ipv4Record, 4), toWithdraw(host->ipv6Record, 6)};
  // This must come before the withdrawals: noteRelease publishes a listed host again and frees an
  // unlisted one.
  removeFrom(m.HostNameList, *host);

  // An answer of the gateway would publish the name again.
  endNatOperation(m, host->addressRequest);
  // With nothing to withdraw no release will follow, so the entry is freed here.
  if (!records[0] && !records[1]) delete host;
  for (AuthRecord* rr : records) {
    // One that is already going needs nothing more.
    if (rr) static_cast<void>(mDNS_Deregister_internal(m, *rr, DeregistrationMode::Normal));
  }
}

// A listed host has its released record set up again with the current address. An unlisted one
// waits until both records are idle: when the IPv4 record goes first, the entry lives on for the
// IPv6 one.
void noteRelease(mDNS& m, DynamicHostName* host) {
  const ResponderLock lock(m, "HostnameCallback");
  if (isListed(m.HostNameList, *host)) {
    PublishDynamicHostName(m, *host);
  } else if (isIdle(host->ipv4Record) && isIdle(host->ipv6Record)) {
    delete host;
  }
}

// The client expects its own context in the record, while HostnameCallback needs the host there,
// so the two are swapped for the length of the call.
void report(mDNS& m, DynamicHostName& host, AuthRecord& rr, Status status) {
  if (!host.statusCallback) return;
  rr.context = host.statusContext;
  host.statusCallback(m, rr, status);
  rr.context = &host;
}

void noteFailure(mDNS& m, DynamicHostName* host, AuthRecord& rr, Status status) {
  logError("HostnameCallback: Error %d for registration of %##s IP %s", status, rr.resrec.name,
           addressText(rr));
  if (rr.state != regState_Unregistered) {
    logError(
        "Error: HostnameCallback invoked with error code for record not in regState_Unregistered!");
  }
  // The client hears of a failure when neither record is registered or on its way. While the IPv6
  // record is registered, a refused IPv4 one is just logged.
  if (host && host->ipv4Record.state == regState_Unregistered &&
      host->ipv6Record.state == regState_Unregistered) {
    report(m, *host, rr, status);
  }
}

void noteSuccess(mDNS& m, DynamicHostName* host, AuthRecord& rr) {
  {
    // The inner block releases this lock before the client's callback runs.
    const ResponderLock lock(m, "HostnameCallback");
    requestTargetUpdate(m);
  }
  if (!host) return logError("HostnameCallback invoked with orphaned address record");
  logInfo("Registered hostname %##s IP %s", rr.resrec.name, addressText(rr));
  report(m, *host, rr, StatusOk);
}

bool isRegistered(const AuthRecord& rr) {
  return !isIdle(rr) && (rr.state == regState_Registered || rr.state == regState_Refreshing);
}

bool isBeingRegistered(const DynamicHostName& host) {
  return host.ipv4Record.state == regState_Pending ||
         host.ipv4Record.state == regState_AwaitingMapping ||
         host.ipv6Record.state == regState_Pending;
}

int sharedLabels(NameView a, NameView b) {
  while (!b.isRoot() && !endsIn(a, b)) b = b.rest();
  return CountDomainLabels(b);
}

bool hasType(const IpAddress* address, AddressType type, const char* complaint) {
  // Null passes, because it says that the host has no such address.
  if (!address || address->type == type) return true;
  logError("mDNS_SetPrimaryInterfaceInfo %s.  Discarding. %#a", complaint, address);
  return false;
}

// True when that changes the address.
bool store(IpAddress& stored, const IpAddress* address) {
  const IpAddress former = std::exchange(stored, address ? *address : IpAddress());
  // Two zero addresses count as unchanged without a further comparison.
  return !(former.isZero() && stored.isZero()) && !mDNSAddressesEqual(former, stored);
}

void republish(mDNS& m, DynamicHostName& host) {
  logInfo("mDNS_SetPrimaryInterfaceInfo updating host name registrations for %##s", host.name);
  const auto withdrawIfStale = [&](AuthRecord& rr, const IpAddress& address) {
    // A record that is idle or already being withdrawn is left alone. Behind NAT the IPv4 record
    // holds the gateway's address and not AdvertisedAddrV4, so it is withdrawn here too, and its
    // release leads to a new request to the gateway.
    if (rr.kind() <= RecordKindDeregistering || holds(rr, address)) return;
    logInfo("mDNS_SetPrimaryInterfaceInfo deregistering %s", rr.resrec);
    // It is registered, and not yet going.
    mustSucceed(mDNS_Deregister_internal(m, rr, DeregistrationMode::Normal));
  };
  withdrawIfStale(host.ipv4Record, m.AdvertisedAddrV4);
  withdrawIfStale(host.ipv6Record, m.AdvertisedAddrV6);
  // This serves the records that are idle now, such as those of a host that had no address before.
  // One that is still being withdrawn is skipped, and noteRelease publishes it later.
  PublishDynamicHostName(m, host);
}

void forgetExternalAddress(mDNS& m) {
  m.ExternalAddr = {};
  m.AddrRetryInterval = kFirstNatRetry;
  m.retryGetAddr = m.timenow + (m.AdvertisedAddrV4.isSet() ? 0 : kSettlingTime);
  // The NAT work falls due at once, so that the new retry time is taken up.
  m.NextNATTime = m.timenow;
  m.LastNATResult = 0;
}

}  // namespace

void mDNS_AddDynDNSHostName(mDNS& m, NameView name, RecordCallback callback, void* context) {
  logInfo("mDNS_AddDynDNSHostName %##s", name);
  // A name is listed once, since findHostName answers the first match and removal would leave a
  // second entry behind.
  if (findHostName(m, name)) return logError("DynDNSHostName %##s already in list", name);
  auto* host = new (std::nothrow) DynamicHostName;
  if (!host) return logError("ERROR: mDNS_AddDynDNSHostName - malloc");

  host->name = copyOf(name);
  // Both states are set even though the records are not set up yet, because noteFailure and
  // isBeingRegistered read the two together.
  host->ipv4Record.state = host->ipv6Record.state = regState_Unregistered;
  host->statusCallback = callback;
  host->statusContext = context;
  appendTo(m.HostNameList, *host);
  // Without an address this does nothing, and the host waits in the list for
  // mDNS_SetPrimaryInterfaceInfo.
  PublishDynamicHostName(m, *host);
}

void mDNS_RemoveDynDNSHostName(mDNS& m, NameView name) {
  logInfo("mDNS_RemoveDynDNSHostName %##s", name);
  if (DynamicHostName* host = findHostName(m, name)) {
    retire(m, host);
  } else {
    logError("mDNS_RemoveDynDNSHostName: no such domainname %##s", name);
  }
  if (m.mDNS_busy == 0) logError("mDNS_RemoveDynDNSHostName: ERROR: Lock not held");
  // The host may be freed by now. The services that had its name as their target must choose
  // again.
  requestTargetUpdate(m);
}

// Touches idle records alone, so it can be called after any change without disturbing what is
// registered.
void PublishDynamicHostName(mDNS& m, DynamicHostName& host) {
  if (!m.AdvertisedAddrV4.isZero() && isIdle(host.ipv4Record)) {
    setUpAddressRecord(host, host.ipv4Record, m.AdvertisedAddrV4);
    // A private address is of no use to others, so the record stays idle until the gateway
    // answers. Until then another call finds it idle and starts the request afresh.
    if (m.AdvertisedAddrV4.isPrivateV4()) {
      askForExternalAddress(m, host);
    } else {
      advertise(m, host.ipv4Record);
    }
  }
  if (!m.AdvertisedAddrV6.isZero() && isIdle(host.ipv6Record)) {
    setUpAddressRecord(host, host.ipv6Record, m.AdvertisedAddrV6);
    advertise(m, host.ipv6Record);
  }
}

void RegisterHostnameRecord(mDNS& m, NATTraversalInfo& addressRequest) {
  constexpr const char* kNote = " (NAT gateway's external address)";
  auto* host = static_cast<DynamicHostName*>(addressRequest.clientContext);
  if (!host) return logError("RegisterHostnameRecord: registration cancelled");
  const IpAddress external = addressRequest.externalAddress;
  // An external address that is itself private means another NAT further out, and publishing it
  // would help nobody.
  if (addressRequest.result != StatusOk || external.isZero() || external.isPrivateV4()) return;

  AuthRecord& rr = host->ipv4Record;
  // An idle record can simply take the new address. One in use must be withdrawn first: its
  // release reaches PublishDynamicHostName, which asks the gateway again, and the answer arrives
  // here with the record idle.
  if (isIdle(rr)) {
    const ResponderLock lock(m, "RegisterHostnameRecord");
    setData(rr.resrec, external.significantBytes());
    advertise(m, rr, kNote);
  } else if (!holds(rr, external)) {
    logInfo("Updating hostname %p %##s IPv4 from %s to %#a%s", host, host->name, addressText(rr),
            external, kNote);
    // Its release publishes it again.
    static_cast<void>(mDNS_Deregister(m, rr));
  }
}

// StatusMemoryFree is the release of a record and not an error. In that case the host may be gone
// when this returns.
void HostnameCallback(mDNS& m, AuthRecord& rr, Status status) {
  auto* host = static_cast<DynamicHostName*>(rr.context);
  if (status == StatusOk) {
    noteSuccess(m, host, rr);
  } else if (status != StatusMemoryFree) {
    noteFailure(m, host, rr, status);
  } else if (host) {
    noteRelease(m, host);
  }
}

std::optional<NameView> GetServiceTarget(mDNS& m, const AuthRecord& srv) {
  if (srv.targetMode == Target_Manual) return targetOf(srv.resrec);

  std::optional<NameView> best;
  int mostShared = 0;
  for (const DynamicHostName& host : each(m.HostNameList)) {
    if (!isRegistered(host.ipv4Record) && !isRegistered(host.ipv6Record)) continue;
    // The comparison is strict and starts from 0, so a host that shares no label is not taken, and
    // among equals the first in the list wins.
    if (const int shared = sharedLabels(srv.resrec.name, host.name); shared > mostShared) {
      best = host.name;
      mostShared = shared;
    }
  }
  if (best) return best;
  if (!NameView(m.StaticName).isRoot()) return m.StaticName;
  // This call still answers nothing. When the name is found, FoundStaticHostname requests a target
  // update, and the service can then get it.
  GetStaticHostname(m);
  logInfo("GetServiceTarget: Returning NULL for %s", srv.resrec);
  return {};
}

void GetStaticHostname(mDNS& m) {
  Question& q = m.ReverseQuestion;
  // A question that is already active must not be started twice, and without an IPv4 address there
  // is no reverse name to ask for.
  if (q.ThisQInterval != kNotActive || m.AdvertisedAddrV4.isZero()) return;
  q.request() = {.qname = reverseNameOf(m.AdvertisedAddrV4),
                 .qtype = DnsType::PTR,
                 .returnIntermediates = true,
                 .callback = FoundStaticHostname};
  logInfo("GetStaticHostname: %##s (%s)", q.qname, q.qtype);
  if (const Status status = mDNS_StartQuery_internal(m, q)) {
    logError("Error: GetStaticHostname - StartQuery returned error %d", status);
  }
}

void FoundStaticHostname(mDNS& m, Question& q, const ResourceRecord* answer, AnswerEvent event) {
  const bool isAdd = event != AnswerEvent::Remove;
  const std::optional<NameView> name = targetOf(*answer);
  logInfo("FoundStaticHostname: question %##s -> answer %s (%s)", q.qname,
          name ? formatText("%##s", {*name}) : "NULL", isAdd ? "ADD" : "RMV");
  // Adding the name that is already stored, or removing one that is not, changes nothing and must
  // not disturb the services.
  if (answer->rrtype != DnsType::PTR || !name || isAdd == DomainNamesEqual(*name, m.StaticName)) {
    return;
  }

  const ResponderLock lock(m, "FoundStaticHostname");
  m.StaticName = isAdd ? copyOf(*name) : kRootDomain;

  // A dynamic name that is on its way would take this one's place as the target at once.
  requestTargetUpdate(m, isAdd && findIn(m.HostNameList, isBeingRegistered) ? kSettlingTime : 0);
}

// An address of the wrong type discards the whole call before anything is stored, so the three
// values stay consistent with each other.
void mDNS_SetPrimaryInterfaceInfo(mDNS& m, const IpAddress* v4, const IpAddress* v6,
                                  const IpAddress* router) {
  checkLockFree(m, "mDNS_SetPrimaryInterfaceInfo");
  if (!hasType(v4, AddressType::IPv4, "v4 address - incorrect type") ||
      !hasType(v6, AddressType::IPv6, "v6 address - incorrect type") ||
      !hasType(router, AddressType::IPv4, "passed non-v4 router")) {
    return;
  }

  const ResponderLock lock(m, "mDNS_SetPrimaryInterfaceInfo");
  // The three are stored before any result is tested, so that one change cannot keep the others
  // from being stored.
  const bool v4Changed = store(m.AdvertisedAddrV4, v4);
  const bool v6Changed = store(m.AdvertisedAddrV6, v6);
  const bool routerChanged = store(m.RouterAddress, router);
  if (!v4Changed && !v6Changed && !routerChanged) return;
  logInfo("mDNS_SetPrimaryInterfaceInfo: %s%s%s%#a %#a %#a", v4Changed ? "v4Changed " : "",
          v6Changed ? "v6Changed " : "", routerChanged ? "RouterChanged " : "", v4, v6, router);

  for (DynamicHostName& host : each(m.HostNameList)) republish(m, host);
  // The gateway maps IPv4 alone, so a change of the IPv6 address leaves its external address
  // valid.
  if (v4Changed || routerChanged) {
    forgetExternalAddress(m);
    logInfo("mDNS_SetPrimaryInterfaceInfo:%s%s: retryGetAddr in %d %d",
            v4Changed ? " v4Changed" : "", routerChanged ? " RouterChanged" : "",
            m.retryGetAddr - m.timenow, m.timenow);
  }
  // The question asks for the reverse name of the former address. Stopped, it lets
  // GetStaticHostname start again with the new one.
  if (m.ReverseQuestion.ThisQInterval != kNotActive) {
    // It is not kNotActive, so it is in its list.
    mustSucceed(mDNS_StopQuery_internal(m, m.ReverseQuestion));
  }
  // This name came from the former address too. The update below makes services look for a target
  // again.
  m.StaticName = {};
  requestTargetUpdate(m);
}

}  // namespace mdns
