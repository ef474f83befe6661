/*
 * Renders a record as one line of text: data length, name, type and data. RecordDisplayString gets
 * the last part from dataText, which picks a format by record type and hands strings, options,
 * bitmaps and other data to helpers. DataFields splits the stored data into names and fixed bytes
 * without copying, so the record's store must stay in place meanwhile. The finished line is cut to
 * the display buffer at the end.
 */
#include "mdns/wire/record_display.h"

#include <array>
#include <utility>

#include "mdns/format.h"
#include "mdns/wire/options.h"
#include "primitives/byte_reader.h"

namespace mdns {
namespace {

using DisplayBuffer = std::array<char, 160>;

constexpr std::pair<DnsType, const char*> kTypeNames[] = {
    {DnsType::A, "Addr"},      {DnsType::NS, "NS"},     {DnsType::CNAME, "CNAME"},
    {DnsType::SOA, "SOA"},     {DnsType::Null, "NULL"}, {DnsType::PTR, "PTR"},
    {DnsType::HINFO, "HINFO"}, {DnsType::TXT, "TXT"},   {DnsType::AAAA, "AAAA"},
    {DnsType::SRV, "SRV"},     {DnsType::OPT, "OPT"},   {DnsType::NSEC, "NSEC"},
    {DnsType::TSIG, "TSIG"},   {DnsType::Any, "ANY"},
};

std::string stringsText(Bytes data) {
  std::string text = formatText("%#s", {data});
  // Each turn drops a length byte and its string, so even an empty string moves the loop on. 01 61
  // 01 62 shows as a, the separator and b.
  while (!(data = clip(data, 1 + size_t{byteAt(data, 0)})).empty()) {
    text += formatText("\u00A6%#s", {data});
  }
  return text;
}

std::string ownerText(const OwnerData& owner, size_t length) {
  std::string text =
      formatText(" Vers %d Seq %3d MAC %.6a", {owner.version, owner.sequence, owner.hostAddress});
  // The length decides, not the addresses, because a short form has the host's address copied into
  // this field. 8 leaves it out, 14 shows it, and 18 or 20 adds the mask.
  if (length >= kLongOwnerLength) text += formatText(" I-MAC %.6a", {owner.interfaceAddress});
  if (length > kLongOwnerLength) text += formatText(" Password %s", {kPasswordMask});
  return text;
}

std::string optionText(const Option& option) {
  const LLQOption& llq = option.llq;
  switch (option.code) {
    case OptionCode::LongLivedQuery:
      return formatText(" Vers %d Op %d Err/Port %d ID %08X%08X Lease %d",
                        {llq.version, llq.operation, llq.error, llq.id >> 32, llq.id, llq.lease});
    case OptionCode::Lease:
      return formatText(" Lease %d", {option.lease});
    case OptionCode::Owner:
      return ownerText(option.owner, option.length);
  }
  // Reached for entries that appendOption stored with an unknown code; readOptionTable drops such
  // options.
  return formatText(" Unknown %d", {option.code});
}

std::string optionsText(const ResourceRecord& rr) {
  std::string text = formatText("Max %d", {rr.rrclass});
  for (const Option& option : optionsOf(rr)) text += optionText(option);
  return text;
}

std::string bitmapText(const ResourceRecord& rr) {
  std::string text;
  for (size_t type = 0; type < 8 * kTypeBitmapSize; ++type) {
    if (listsType(rr, DnsType(type))) text += formatText("%s ", {DnsType(type)});
  }
  return text;
}

std::string rawText(const ResourceRecord& rr) {
  std::string text(textOf(clip(rr.data(), 0, sizeof(DisplayBuffer))));
  for (char& letter : text) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed and become dots
    // too. Zero bytes are replaced, so they cannot end the text early.
    if (uint8_t(letter) < ' ') letter = '.';
  }
  return formatText("RDLen %d: %s", {rr.dataLength, text});
}

std::string dataText(const ResourceRecord& rr) {
  // These two checks come first because the cases below read fields that must be there, such as
  // the first name.
  if (rr.isNegative()) return {};
  if (rr.dataLength == 0) return "<< ZERO RDATA LENGTH >>";
  const DataFields fields(rr.rrtype, rr.rdata);
  switch (rr.rrtype) {
    case DnsType::A:
      return formatText("%.4a", {rr.data()});
    case DnsType::AAAA:
      return formatText("%.16a", {rr.data()});
    case DnsType::NS:
    case DnsType::CNAME:
    case DnsType::PTR:
      return formatText("%##s", {fields.names()[0]});
    case DnsType::SOA: {
      const auto n = zoneNumbersOf(rr);
      return formatText("%##s %##s %d %d %d %d %d",
                        {fields.names()[0], fields.names()[1], n[0], n[1], n[2], n[3], n[4]});
    }
    case DnsType::SRV: {
      // The prefix is three 16-bit numbers, read in order because the braces below evaluate from
      // left to right.
      primitives::ByteReader reader(fields.prefix);
      return formatText("%u %u %u %##s",
                        {reader.u16(), reader.u16(), reader.u16(), fields.names()[0]});
    }
    case DnsType::HINFO:
    case DnsType::TXT:
      return stringsText(rr.data());
    case DnsType::OPT:
      return optionsText(rr);
    case DnsType::NSEC:
      return bitmapText(rr);
    default:
      return rawText(rr);
  }
}

}  // namespace

std::string DNSRecordTypeName(DnsType type) {
  // A type outside the table shows as its number, as MX does with (15).
  for (const auto& [known, name] : kTypeNames) {
    if (known == type) return name;
  }
  return formatText("(%d)", {type});
}

std::string RecordDisplayString(const ResourceRecord& rr) {
  DisplayBuffer buffer;
  mDNS_FormatString(buffer, "%4d %##s %s %s", rr.dataLength, rr.name, rr.rrtype, dataText(rr));
  return buffer.data();
}

}  // namespace mdns
