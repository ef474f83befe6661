// Impacket reads our requests and writes the replies that we read.

#include <gmock/gmock.h>

#include <map>
#include <sstream>

#include "smb/ndr/pass.h"
#include "smb/ndr/pdu_headers.h"
#include "smb/ndr/sample.h"
#include "smb/ndr/spoolss.h"
#include "smb/ndr/srvsvc.h"
#include "smb/ndr/wkssvc.h"
#include "support/child_process.h"

namespace ndr {
namespace {

using test::Pass;
using testing::ElementsAre;
using Lines = std::vector<std::string>;

// Starting Python and Impacket takes about a second; a loaded machine may take many.
constexpr int kPeerSeconds = 60;

constexpr ndr_uuid kSpoolerUuid{
    0x12345678, 0x1234, 0xabcd, {0xef, 0, 1, 0x23, 0x45, 0x67, 0x89, 0xab}};
constexpr ndr_uuid kSyntaxUuid{
    0x8a885d04, 0x1ceb, 0x11c9, {0x9f, 0xe8, 8, 0, 0x2b, 0x10, 0x48, 0x60}};
constexpr spoolss_handle kHandle{
    0x04030201, 0x08070605, {0x0a09, 0x0c0b}, {13, 14, 15, 16, 17, 18, 19, 20}};

Lines askPeer(const std::vector<std::string>& arguments, std::string_view input = {}) {
  constexpr int kTimedOut = 124;
  std::vector<std::string> command = {"/usr/bin/timeout", std::to_string(kPeerSeconds),
                                      "/usr/bin/python3", IMPACKET_PEER};
  command.insert(command.end(), arguments.begin(), arguments.end());
  const auto outcome = test::run(command, input);
  if (outcome.status == kTimedOut) {
    throw std::runtime_error("Impacket has not answered in " + std::to_string(kPeerSeconds) + " s");
  }
  if (outcome.status != 0) throw std::runtime_error(outcome.output);
  Lines lines;
  std::istringstream output(outcome.output);
  for (std::string line; std::getline(output, line);) lines.push_back(line);
  return lines;
}

// What the peer finds in our message, joined by spaces. A call starts with its operation number.
template <typename Block>
std::string peerReads(const char* message, const ndr_type_desc& interface, uint32_t selector,
                      Block block) {
  Pass out = Pass::sending();
  EXPECT_TRUE(out.walk(interface, &block, selector)) << out.failure();
  std::string text;
  for (const auto& line : askPeer({"read", message, test::toHex(out.bytes())})) text += ' ' + line;
  return text.substr(1);
}

// Returns the values that the peer says it has written.
Lines readFromPeer(const char* message, uint32_t level, const ndr_type_desc& interface,
                   uint32_t selector, void* local, std::optional<Pass>& in) {
  Lines lines = askPeer({"write", message, std::to_string(level)});
  in = Pass::receiving(test::fromHex(lines.at(0)));
  EXPECT_TRUE(in->walk(interface, local, selector)) << in->failure();
  EXPECT_EQ(in->stream().cursor, in->stream().capacity);
  return {lines.begin() + 1, lines.end()};
}

// For messages without pointers.
template <typename Block>
Block peerWrites(const char* message, const ndr_type_desc& interface, uint32_t selector) {
  Block block{};
  std::optional<Pass> in;
  readFromPeer(message, 0, interface, selector, &block, in);
  return block;
}

void expectEqualReplies(const char* message, const ndr_type_desc& interface, uint32_t operation,
                        const std::vector<uint32_t>& levels) {
  for (const uint32_t level : levels) {
    SCOPED_TRACE(level);
    test::Bytes block(interface.local_size);
    std::optional<Pass> in;
    Lines written = readFromPeer(message, level, interface, operation, block.data(), in);
    // The one null pointer, that of a share's security descriptor, is a plain word to us.
    std::ranges::replace(written, std::string("null"), std::string("0"));
    EXPECT_EQ(test::valuesOf(interface, block.data(), Direction::Response, operation), written);
  }
}

TEST(Impacket, ReadsOurHeaders) {
  const rpcconn_bind_hdr bind{{5, 0, 11, 3, {0x10}, 72, 0, 6},
                              4280,
                              5840,
                              77,
                              {1, 0, 0, {{9, 1, 0, {kSpoolerUuid, 1}, {{kSyntaxUuid, 2}}}}}};
  const char* bindValues =
      "5 0 11 3 16 72 0 6 4280 5840 77 1 9 1 12345678-1234-abcd-ef00-0123456789ab 1.0 "
      "8a885d04-1ceb-11c9-9fe8-08002b104860 2.0";
  EXPECT_EQ(peerReads("bind", rpcconn_hdr, 11, bind), bindValues);
  EXPECT_EQ(peerReads("bind", rpcconn_hdr, 14, rpcconn_alter_context_hdr{bind}), bindValues);

  EXPECT_EQ(peerReads("request", rpcconn_hdr, 0,
                      rpcconn_request_hdr{{5, 0, 0, 3, {0x10}, 24, 0, 7}, 100, 9, 15}),
            "5 0 0 3 16 24 0 7 100 9 15");
  const rpcconn_request_hdr_with_object withObject{
      {5, 0, 0, 0x83, {0x10}, 40, 0, 7}, 100, 9, 15, kSpoolerUuid};
  EXPECT_EQ(peerReads("request", rpcconn_hdr, 998, withObject),
            "5 0 0 131 16 40 0 7 100 9 15 12345678-1234-abcd-ef00-0123456789ab");
}

TEST(Impacket, WritesHeadersThatWeRead) {
  const auto response = peerWrites<rpcconn_response_hdr>("response", rpcconn_hdr, 2);
  EXPECT_EQ(response.common_hdr.ptype, 2);
  EXPECT_EQ(response.common_hdr.frag_length, 24);
  EXPECT_EQ(response.common_hdr.call_id, 7u);
  EXPECT_EQ(response.alloc_hint, 8u);
  EXPECT_EQ(response.p_cont_id, 9);
  EXPECT_EQ(response.cancel_count, 1);

  EXPECT_EQ(peerWrites<rpcconn_fault_hdr>("fault", rpcconn_hdr, 3).status, 0x1C010002u);

  const auto ack = peerWrites<rpcconn_bind_ack_hdr>("bind_ack", rpcconn_hdr, 12);
  const rpc_p_result& result = ack.p_result_list.p_results[0];
  EXPECT_EQ(ack.max_xmit_frag, 4280);
  EXPECT_EQ(ack.max_recv_frag, 5840);
  EXPECT_EQ(ack.assoc_group_id, 77u);
  EXPECT_STREQ(reinterpret_cast<const char*>(ack.sec_addr.port_spec), "135");
  EXPECT_EQ(result.result, 2);
  EXPECT_EQ(result.reason, 1);
  EXPECT_EQ(result.transfer_syntax.if_uuid.data2, kSyntaxUuid.data2);
  EXPECT_EQ(result.transfer_syntax.if_version, 2u);
}

TEST(Impacket, AgreesOnShareEnumeration) {
  net_SHARE_INFO_1_result none{};
  uint32_t resume = 6;
  const net_NetShareEnum call{"host", 1, {1, {.bufptr1 = &none}}, 4096, 0, &resume};
  EXPECT_EQ(peerReads("NetrShareEnum", srvsvc_interface, 15, call), "15 host 1 1 0 null 4096 6");
  expectEqualReplies("NetrShareEnum", srvsvc_interface, 15, {0, 1, 2, 501, 502});
}

TEST(Impacket, AgreesOnShareInformation) {
  EXPECT_EQ(peerReads("NetrShareGetInfo", srvsvc_interface, 16,
                      net_NetShareGetInfo{nullptr, "caf\u00e9", 2}),
            "16 null caf\u00e9 2");
  expectEqualReplies("NetrShareGetInfo", srvsvc_interface, 16, {0, 1, 2, 502, 1005});
}

TEST(Impacket, AgreesOnServerInformation) {
  EXPECT_EQ(peerReads("NetrServerGetInfo", srvsvc_interface, 21, net_NetServerGetInfo{"host", 101}),
            "21 host 101");
  expectEqualReplies("NetrServerGetInfo", srvsvc_interface, 21, {100, 101, 102});
}

TEST(Impacket, AgreesOnWorkstationInformation) {
  EXPECT_EQ(peerReads("NetrWkstaGetInfo", wkssvc_interface, 0, net_NetWkstaGetInfo{"host", 100}),
            "0 host 100");
  expectEqualReplies("NetrWkstaGetInfo", wkssvc_interface, 0, {100, 101, 102, 502});
}

TEST(Impacket, AgreesOnOpeningAndClosingAPrinter) {
  uint8_t mode[] = {7, 8, 9};
  const spoolss_OpenPrinter open{"laser1", {}, "RAW", {3, mode}, 8};
  EXPECT_EQ(peerReads("RpcOpenPrinter", spoolss_interface, 1, open), "1 laser1 RAW 3 7 8 9 8");
  EXPECT_EQ(peerReads("RpcClosePrinter", spoolss_interface, 29, spoolss_ClosePrinter{kHandle}),
            "29 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20");

  const auto valuesOf = [](const spoolss_handle& handle) {
    return test::valuesOf(spoolss_handle::desc, &handle, Direction::Response);
  };
  const auto opened = peerWrites<spoolss_OpenPrinter>("RpcOpenPrinter", spoolss_interface, 1);
  const auto closed = peerWrites<spoolss_ClosePrinter>("RpcClosePrinter", spoolss_interface, 29);
  EXPECT_EQ(valuesOf(opened.handle), valuesOf(kHandle));
  EXPECT_EQ(valuesOf(closed.result_handle), valuesOf(kHandle));
  EXPECT_THAT((std::array{opened.status, closed.status}), ElementsAre(234, 234));
}

// A call that Impacket knows, and which of our parameters it reads as which of its fields, in each
// direction: "a+b:Field" where two of ours make one field of its, "a:-" where it reads ours as the
// referent identifier of the next.
struct KnownCall {
  const char* module;
  const ndr_type_desc& interface;
  uint32_t operation;
  const char* name;
  const char* request;
  const char* response;  // None where its reply has another shape.
  // Where we send fewer parameters than it reads: what would follow ours, from the next multiple
  // of 4 on, in hexadecimal.
  const char* requestTail = "";
};

const char* const kShareList =
    "servername:ServerName level+result:InfoStruct prefmaxlen:PreferedMaximumLength "
    "resume_handle:ResumeHandle";
const char* const kShareListReply =
    "level+result:InfoStruct totalentries:TotalEntries resume_handle:ResumeHandle status:ErrorCode";
const char* const kEnumerationReply =
    "info:InfoStruct total_entries:TotalEntries resume_handle:ResumeHandle status:ErrorCode";

const KnownCall kKnownCalls[] = {
    {"srvs", srvsvc_interface, 8, "NetrConnectionEnum",
     "servername:ServerName qualifier:Qualifier info:InfoStruct pref_max_len:PreferedMaximumLength "
     "resume_handle:ResumeHandle",
     kEnumerationReply},
    {"srvs", srvsvc_interface, 9, "NetrFileEnum",
     "servername:ServerName unknown1:BasePath unknown2:UserName info:InfoStruct "
     "pref_max_len:PreferedMaximumLength resume_handle:ResumeHandle",
     kEnumerationReply},
    {"srvs", srvsvc_interface, 11, "NetrFileClose", "servername:ServerName file_id:FileId",
     "status:ErrorCode"},
    {"srvs", srvsvc_interface, 12, "NetrSessionEnum",
     "servername:ServerName unc_clientname:ClientName username:UserName level+result:InfoStruct "
     "pref_max_len:PreferedMaximumLength resume_handle:ResumeHandle",
     "level+result:InfoStruct total_entries:TotalEntries resume_handle:ResumeHandle "
     "status:ErrorCode"},
    {"srvs", srvsvc_interface, 13, "NetrSessionDel",
     "servername:ServerName unc_clientname:ClientName username:UserName", "status:ErrorCode"},
    {"srvs", srvsvc_interface, 14, "NetrShareAdd",
     "servername:ServerName level:Level info:InfoStruct parm_err:ParmErr",
     "parm_err:ParmErr status:ErrorCode"},
    {"srvs", srvsvc_interface, 15, "NetrShareEnum", kShareList, kShareListReply},
    {"srvs", srvsvc_interface, 16, "NetrShareGetInfo",
     "servername:ServerName netname:NetName level:Level", "result:InfoStruct status:ErrorCode"},
    // Then a null share information of level 1005 and a null ParmErr.
    {"srvs", srvsvc_interface, 17, "NetrShareSetInfo",
     "servername:ServerName netname:NetName level:Level",
     "parm_err_ptr:- parm_err:ParmErr status:ErrorCode", "ed030000 00000000 00000000"},
    // Then Reserved.
    {"srvs", srvsvc_interface, 18, "NetrShareDel", "servername:ServerName netname:NetName",
     "status:ErrorCode", "00000000"},
    {"srvs", srvsvc_interface, 21, "NetrServerGetInfo", "servername:ServerName level:Level",
     "result:InfoStruct status:ErrorCode"},
    {"srvs", srvsvc_interface, 28, "NetrRemoteTOD", "servername:ServerName",
     "bufptr:BufferPtr status:ErrorCode"},
    {"srvs", srvsvc_interface, 33, "NetprNameValidate",
     "servername:ServerName pathname:Name type:NameType flags:Flags", "status:ErrorCode"},
    {"srvs", srvsvc_interface, 36, "NetrShareEnumSticky", kShareList, kShareListReply},
    // Its reply has a plain length where Impacket's has a descriptor.
    {"srvs", srvsvc_interface, 39, "NetrpGetFileSecurity",
     "servername:ServerName sharename:ShareName filename:lpFileName "
     "securityinfo:RequestedInformation",
     nullptr},
    // Then an empty descriptor.
    {"srvs", srvsvc_interface, 40, "NetrpSetFileSecurity",
     "servername:ServerName sharename:ShareName filename:lpFileName "
     "securityinfo:SecurityInformation",
     "status:ErrorCode", "00000000 00000000"},
    {"wkst", wkssvc_interface, 0, "NetrWkstaGetInfo", "servername:ServerName level:Level",
     "result:WkstaInfo status:ErrorCode"},
    // Impacket's reply has a plain resume handle where the interface has a pointer.
    {"wkst", wkssvc_interface, 5, "NetrWkstaTransportEnum",
     "servername:ServerName info:TransportInfo pref_max_len:PreferredMaximumLength "
     "resume_handle:ResumeHandle",
     nullptr},
    {"rprn", spoolss_interface, 1, "RpcOpenPrinter",
     "printer_name:pPrinterName data_type:pDatatype dmodeContainer:pDevModeContainer "
     "AccessRequired:AccessRequired",
     "handle:pHandle status:ErrorCode"},
    {"rprn", spoolss_interface, 29, "RpcClosePrinter", "handle:phPrinter",
     "result_handle:phPrinter status:ErrorCode"},
    // Then an empty device mode, AccessRequired, and a null client information of level 1.
    {"rprn", spoolss_interface, 69, "RpcOpenPrinterEx",
     "printer_name:pPrinterName data_type:pDatatype", "handle:pHandle status:ErrorCode",
     "00000000 00000000 00000000 01000000 01000000 00000000"},
};

// Words that stand where the published interface has a pointer: zero, Impacket reads a null one.
const test::ZeroMember kPointerWords[] = {
    {&net_NetFileEnum::desc, "unknown1"},
    {&net_NetFileEnum::desc, "unknown2"},
    {&net_NetSessionEnum::desc, "unc_clientname"},
    {&net_NetSessionEnum::desc, "username"},
    {&net_SHARE_INFO_502::desc, "shi502_security_descriptor"},
    {&net_NetShareGetInfo502::desc, "shi502_security_descriptor"},
};

// One of our messages, and what Impacket should find in it.
struct Message {
  const KnownCall& call;
  Direction direction;
  std::unique_ptr<test::Sample> sample;
  size_t size;
};

const ndr_type_desc& operationOf(const KnownCall& call) {
  const auto row = std::ranges::find(call.interface.rows, call.operation, &Row::selector);
  if (row == call.interface.rows.end()) {
    throw std::runtime_error(std::string(call.name) + ": " + call.interface.type_name +
                             " has no operation " + std::to_string(call.operation));
  }
  return *row->type;
}

const char* mappingOf(const KnownCall& call, Direction direction) {
  return direction == Direction::Request ? call.request : call.response;
}

// Each message of every known call, once for each arm of its unions.
std::vector<Message> messagesOfEveryCall(std::string& input) {
  constexpr size_t kMostArms = 10;
  std::vector<Message> messages;
  for (const KnownCall& call : kKnownCalls) {
    for (const Direction direction : {Direction::Request, Direction::Response}) {
      if (!mappingOf(call, direction)) continue;
      std::vector<test::Bytes> seen;
      for (size_t variant = 0; variant < kMostArms; ++variant) {
        auto sample = std::make_unique<test::Sample>(operationOf(call), variant, kPointerWords);
        if (sample->tookDefaultArm()) continue;
        Pass out = Pass::sending(direction);
        if (!out.walk(call.interface, sample->local(), call.operation)) {
          throw std::runtime_error(std::string(call.name) + " is not sent: " + out.failure());
        }
        test::Bytes pdu = out.bytes();
        if (direction == Direction::Request && *call.requestTail != 0) {
          const test::Bytes tail = test::fromHex(call.requestTail);
          pdu.resize((pdu.size() + 3) & ~size_t{3});
          pdu.insert(pdu.end(), tail.begin(), tail.end());
        }
        if (std::ranges::count(seen, pdu) != 0) continue;
        seen.push_back(pdu);
        input += std::string(call.module) + ' ' + std::to_string(call.operation) +
                 (direction == Direction::Request ? " request " : " response ") + test::toHex(pdu) +
                 '\n';
        messages.push_back({call, direction, std::move(sample), pdu.size()});
      }
    }
  }
  return messages;
}

using Fields = std::map<std::string, Lines>;

// Impacket's answer to one message: its first line, and its fields by name.
std::pair<std::string, Fields> readAnswer(Lines::const_iterator& line, Lines::const_iterator end) {
  if (line == end) throw std::runtime_error("Impacket has answered fewer messages");
  const std::string first = *line++;
  Fields fields;
  for (; line != end && *line != "."; ++line) {
    std::istringstream words(*line);
    std::string name;
    std::getline(words, name, '\t');
    Lines& values = fields[name];
    for (std::string value; std::getline(words, value, '\t');) {
      values.push_back(value == "null" ? "0" : value);
    }
  }
  if (line != end) ++line;
  return {first, fields};
}

void expectSameFields(const Message& message, const Fields& theirs) {
  const ndr_type_desc& operation = operationOf(message.call);
  const bool request = message.direction == Direction::Request;
  std::vector<std::string> oursNamed;
  Lines theirsNamed;
  std::istringstream mapping(mappingOf(message.call, message.direction));
  for (std::string pair; mapping >> pair;) {
    const size_t colon = pair.find(':');
    const std::string field = pair.substr(colon + 1);
    Lines ours;
    std::istringstream names(pair.substr(0, colon));
    for (std::string name; std::getline(names, name, '+');) {
      oursNamed.push_back(name);
      const auto row = std::ranges::find(operation.rows, name,
                                         [](const Row& each) { return std::string(each.label); });
      if (row == operation.rows.end()) {
        ADD_FAILURE() << name << " is not a parameter";
        continue;
      }
      const Lines values = test::valuesOf(*row, message.sample->local());
      ours.insert(ours.end(), values.begin(), values.end());
    }
    if (field == "-") continue;
    theirsNamed.push_back(field);
    const auto found = theirs.find(field);
    if (found == theirs.end()) {
      ADD_FAILURE() << "Impacket has no field " << field;
    } else {
      EXPECT_EQ(ours, found->second) << "in " << field;
    }
  }
  for (const Row& row : operation.rows) {
    if (request ? row.in_request : row.in_response) {
      EXPECT_EQ(std::ranges::count(oursNamed, row.label), 1) << row.label << " is not compared";
    }
  }
  if (request && *message.call.requestTail != 0) return;
  for (const auto& [field, values] : theirs) {
    EXPECT_EQ(std::ranges::count(theirsNamed, field), 1) << field << " has no parameter of ours";
  }
}

TEST(Impacket, ReadsEveryCallThatItKnowsWholeAndFieldByField) {
  std::string input;
  const std::vector<Message> messages = messagesOfEveryCall(input);
  const Lines answers = askPeer({"calls"}, input);
  auto line = answers.cbegin();
  for (const Message& message : messages) {
    const bool request = message.direction == Direction::Request;
    SCOPED_TRACE(std::string(message.call.name) + (request ? " request" : " reply"));
    const auto [first, fields] = readAnswer(line, answers.cend());
    const std::string size = std::to_string(message.size);
    EXPECT_EQ(first, std::string(message.call.name) + ' ' + size + " of " + size);
    expectSameFields(message, fields);
  }
}

}  // namespace
}  // namespace ndr
