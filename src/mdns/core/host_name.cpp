/*
 * Publishes the host's name as an address record and a reverse record for each publishing
 * interface, and moves them when the name changes. mDNS_SetFQDN builds the full name from
 * HostNameLabel, withdraws the old records and advertises new ones. A conflict on an address
 * record comes back through mDNS_HostNameCallback, which settles on another label and calls
 * mDNS_SetFQDN again.
 */
#include "mdns/core/host_name.h"

#include "mdns/core/deregistration.h"
#include "mdns/core/lock.h"
#include "mdns/core/registration.h"
#include "mdns/core/state.h"
#include "mdns/log.h"
#include "mdns/wire/label_suffix.h"
#include "mdns/wire/reverse_name.h"

namespace mdns {
namespace {

// The address records of all interfaces are one set, so that they do not conflict where two
// interfaces are on the same link.
AuthRecord* primaryAddressRecord(const mDNS& m) {
  NetworkInterfaceInfo* primary =
      findIn(m.InterfaceList, [](const NetworkInterfaceInfo& intf) { return intf.PublishRecords; });
  return primary ? &primary->AddressRecord : nullptr;
}

void renameHost(mDNS& m) {
  // The copy shows afterwards whether the status callback chose a new label itself. The suffix is
  // changed just when it did not.
  const DomainLabel taken = m.HostNameLabel;
  if (m.StatusCallback) m.StatusCallback(m, StatusNameConflict);
  if (DomainLabelsEqual(m.HostNameLabel.text(), taken.text())) {
    BumpLabelSuffix(m.HostNameLabel, LabelStyle::Plain);
  }
  // Takes the lock again, which is allowed because giveBack puts a CallbackBracket around the
  // record's callback.
  mDNS_SetFQDN(m);
  logError("Local Hostname %#s.local already in use; will try %#s.local instead", taken,
           m.HostNameLabel);
}

}  // namespace

void advertiseHostRecords(mDNS& m, NetworkInterfaceInfo& intf) {
  const InterfaceId id = intf.InterfaceID;
  AuthRecord& address = intf.AddressRecord;
  mDNS_SetupResourceRecord(address, {}, id, intf.Address.isV6() ? DnsType::AAAA : DnsType::A,
                           kHostRecordTtl, RecordKindUnique, AuthRecordAny, mDNS_HostNameCallback,
                           &intf);
  address.namestorage = copyOf(m.MulticastHostname);
  setData(address.resrec, intf.Address.significantBytes());
  AuthRecord* primary = primaryAddressRecord(m);
  // With A and B publishing in that order, A's record heads itself and B's points to A's.
  address.setHead = primary ? primary : &address;

  AuthRecord& reverse = intf.ReverseRecord;
  mDNS_SetupResourceRecord(reverse, {}, id, DnsType::PTR, kHostRecordTtl, RecordKindKnownUnique,
                           AuthRecordAny, nullptr, nullptr);
  reverse.namestorage = reverseNameOf(intf.Address);
  // Marks the record for the last loop of mDNS_SetFQDN, which points its target to the current
  // host name.
  reverse.targetMode = Target_AutoHost;
  reverse.forceMulticast = true;

  // What kind of machine the host is, is not published.
  mDNS_SetupResourceRecord(intf.HostInfoRecord, {}, id, DnsType::HINFO, kHostRecordTtl,
                           RecordKindUnregistered, AuthRecordAny, nullptr, nullptr);

  // Only the exit refuses the host's own records, and then they are not wanted.
  static_cast<void>(mDNS_Register_internal(m, address));
  static_cast<void>(mDNS_Register_internal(m, reverse));
}

// When an interface goes away it is already off the list, so the primary is another one. If A
// leaves A, B and C, the records of B and C both get B's as their head.
void withdrawHostRecords(mDNS& m, NetworkInterfaceInfo& intf) {
  AuthRecord* primary = primaryAddressRecord(m);
  for (NetworkInterfaceInfo& other : each(m.InterfaceList)) {
    if (other.AddressRecord.setHead == &intf.AddressRecord) other.AddressRecord.setHead = primary;
  }
  for (AuthRecord* rr : {&intf.AddressRecord, &intf.ReverseRecord, &intf.HostInfoRecord}) {
    if (rr->kind() != RecordKindUnregistered) {
      // A record that is already gone needs nothing more.
      static_cast<void>(mDNS_Deregister_internal(m, *rr, DeregistrationMode::Normal));
    }
  }
}

void withdrawAllHostRecords(mDNS& m) {
  for (NetworkInterfaceInfo& intf : each(m.InterfaceList)) {
    if (intf.PublishRecords) withdrawHostRecords(m, intf);
  }
}

void mDNS_SetFQDN(mDNS& m) {
  DomainName name;
  if (!AddDomainLabel(name, m.HostNameLabel) || !JoinDomainNames(name, kLocalDomain)) {
    logError("ERROR: mDNS_SetFQDN: Cannot create MulticastHostname");
    return;
  }
  const ResponderLock lock(m, "mDNS_SetFQDN");
  // An unchanged name leaves the host records alone, but the targets below are still refreshed.
  if (!DomainNamesIdentical(name, m.MulticastHostname)) {
    m.MulticastHostname = name;
    // The old records must leave the lists before advertiseHostRecords sets up the same storage
    // again. The new name is stored first because that function copies it.
    withdrawAllHostRecords(m);
    for (NetworkInterfaceInfo& intf : each(m.InterfaceList)) {
      if (intf.PublishRecords) advertiseHostRecords(m, intf);
    }
  }
  // Duplicates are updated too, since one of them may later take over from the record in use.
  for (AuthRecord* list : {m.RecordList, m.DuplicateList}) {
    for (AuthRecord& rr : each(list)) {
      if (rr.targetMode != Target_Manual) SetTargetToHostName(m, rr);
    }
  }
}

void mDNS_HostNameCallback(mDNS& m, AuthRecord& rr, Status status) {
  if (status == StatusOk) {
    if (m.StatusCallback) m.StatusCallback(m, StatusOk);
  } else if (status == StatusNameConflict) {
    // StatusMemoryFree needs no action below, as the address record is a part of its interface and
    // is not freed by itself.
    renameHost(m);
  } else if (status != StatusMemoryFree) {
    logError("mDNS_HostNameCallback: Unknown error %d for registration of record %s", status,
             rr.resrec);
  }
}

}  // namespace mdns
