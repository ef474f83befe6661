/*
 * Builds full service names from an instance, a type and a domain, and takes them apart again.
 * Building first brings a subtype into its wire form, then checks the length, the type and the
 * domain, and joins the parts last. Each refusal is logged where it is found, and the caller
 * learns only that it failed. Splitting checks just the shape of the labels.
 */
#include "mdns/wire/service_name.h"

#include <algorithm>

#include "mdns/log.h"

namespace mdns {
namespace {

constexpr size_t kShortestProtocol = 2;
constexpr size_t kLongestProtocol = 16;

bool isTransportLabel(std::string_view label) {
  return DomainLabelsEqual(label, "_udp") || DomainLabelsEqual(label, "_tcp");
}

bool isLetterOrDigit(char letter) {
  return isDigit(letter) || (letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z');
}

// Long protocol names are in use on local links, so there they are only frowned upon.
bool hasUsableLength(NameView type, NameView domain) {
  // The first byte of a name is the length of its first label, underscore included: "_http" counts
  // 5. The bounds 2 and 16 therefore mean 1 to 15 characters after the underscore.
  const size_t length = byteAt(type.storage(), 0);
  if (length >= kShortestProtocol && length <= kLongestProtocol) return true;
  logError(
      "Bad service type in %##s%##s: Application protocol name must be an underscore and 1 to 15 "
      "characters",
      type, domain);
  // Reached only outside the usual range, after the complaint is logged. A longer label still
  // passes in the local domain, but a lone underscore or an empty label fails everywhere.
  return length >= kShortestProtocol && length <= kMaxLabelLength &&
         DomainNamesEqual(domain, kLocalDomain);
}

// The reason for a refusal, or null.
const char* checkType(NameView type) {
  const std::string_view protocol = type.label();
  if (!protocol.starts_with('_')) return "Application protocol name must begin with underscore";
  const std::string_view word = protocol.substr(1);
  const auto mayStandInside = [](char c) { return isLetterOrDigit(c) || c == '-' || c == '_'; };
  if (word.empty() || !isLetterOrDigit(word.front()) || !isLetterOrDigit(word.back()) ||
      !std::ranges::all_of(word, mayStandInside)) {
    return "Application protocol name must contain only letters, digits, and hyphens";
  }
  if (!isTransportLabel(type.rest().label())) return "Transport protocol name must be _udp or _tcp";
  if (CountDomainLabels(type) != 2) return "Service type must have only two labels";
  return nullptr;
}

const char* checkDomain(NameView domain) {
  static constexpr DomainName kLocalArpa = nameFromLabels({"local", "arpa"});
  if (domain.isRoot()) return "Service domain must be non-empty";
  if (DomainNamesEqual(domain, kLocalArpa)) {
    return "Illegal domain \"local.arpa.\" Use \"local.\" (or empty string)";
  }
  return nullptr;
}

}  // namespace

bool ConstructServiceName(DomainName& name, const DomainLabel* instance, NameView type,
                          NameView domain) {
  const auto refuse = [&](const char* reason) {
    logError("ConstructServiceName: %s: %#s.%##s%##s", reason,
             instance ? FormatArgument(*instance) : FormatArgument(), type, domain);
    return false;
  };

  DomainName built;
  if (instance) {
    if (!AddDomainLabel(built, *instance)) return refuse("Service instance name too long");
  } else if (CountDomainLabels(type) == 3) {
    AddLiteralLabel(built, type.label());
    // "_printer._http._tcp" becomes "_printer._sub._http._tcp". The enumeration name also has
    // three labels but is no subtype, so it goes without "_sub".
    if (!DomainNamesEqual(type, kServiceEnumerationType)) AddLiteralLabel(built, "_sub");
    type = type.rest();
  }

  // Comes after the subtype label is taken off, since the length and type checks look at the first
  // label that is left. It has logged its own message, hence no refuse().
  if (!hasUsableLength(type, domain)) return false;
  if (const char* reason = checkType(type)) return refuse(reason);
  if (const char* reason = checkDomain(domain)) return refuse(reason);
  if (!JoinDomainNames(built, type) || !JoinDomainNames(built, domain)) {
    return refuse("Service domain too long");
  }
  name = built;
  return true;
}

bool SplitServiceName(NameView name, DomainLabel& instance, DomainName& type, DomainName& domain) {
  const NameView protocol = name.rest();
  const NameView transport = protocol.rest();
  // The second and third labels decide. "Office._http._tcp.local." splits into "Office",
  // "_http._tcp" and "local.", while "_printer._sub._http._tcp.local." is turned down because
  // "_http" is no transport. On false the three results are untouched.
  if (!name.isValid() || !protocol.label().starts_with('_') ||
      !isTransportLabel(transport.label())) {
    return false;
  }
  LabelFromString(instance, name.label());
  type = nameFromLabels({protocol.label(), transport.label()});
  domain = copyOf(transport.rest());
  return true;
}

}  // namespace mdns
