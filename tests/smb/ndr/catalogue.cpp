#include "smb/ndr/catalogue.h"

#include <algorithm>
#include <string_view>

#include "smb/ndr/pdu_headers.h"
#include "smb/ndr/security.h"
#include "smb/ndr/spoolss.h"
#include "smb/ndr/srvsvc.h"
#include "smb/ndr/wkssvc.h"

namespace test {
namespace {

using namespace ndr;
using Descriptions = std::vector<const ndr_type_desc*>;

// Those that no other description leads to.
constexpr const ndr_type_desc* kRoots[] = {
    &rpcconn_hdr,
    &srvsvc_interface,
    &wkssvc_interface,
    &spoolss_interface,
    &ndr_dce_uuid::desc,
    &security_ace_object_type::desc,
    &security_ace_object_inherited_type::desc,
    &security_ace_object_ctr::desc,
    &security_acl::desc,
    &sec_desc_buf::desc,
    &security_token::desc,
    &spoolss_EnumJobs::desc,
    &spoolss_GetPrinterDriver::desc,
    &spoolss_DeletePrinterDriver::desc,
    &spoolss_GetPrinterDriver2::desc,
    &spoolss_FCPN::desc,
    &spoolss_ReplyOpenPrinter::desc,
    &spoolss_ReplyClosePrinter::desc,
    &spoolss_RFFPCNEX::desc,
    &spoolss_RRPCN::desc,
    &spoolss_EnumPrinterData::desc,
    &spoolss_EnumPrinterDataEx::desc,
    &spoolss_EnumPrinterKey::desc,
    &spoolss_DeviceMode::desc,
    &spoolss_Time::desc,
    &spoolss_GetPrinter_result::desc,
    &spoolss_RPC_V2_NOTIFY_OPTIONS::desc,
    &SECURITY_CONTAINER::desc,
    &SYSTEMTIME_CONTAINER::desc,
};

void collect(const ndr_type_desc* type, Descriptions& found) {
  if (type->rows.empty() || std::ranges::count(found, type) != 0) return;
  found.push_back(type);
  for (const Row& row : type->rows) collect(row.type, found);
}

}  // namespace

const Descriptions& allDescriptions() {
  static const Descriptions all = [] {
    Descriptions found;
    for (const ndr_type_desc* root : kRoots) collect(root, found);
    std::ranges::sort(found, {}, [](auto* type) { return std::string_view(type->type_name); });
    return found;
  }();
  return all;
}

Bytes emptyValue(const ndr_type_desc& type, uint8_t count) {
  Bytes value(type.local_size);
  for (const Row& row : type.rows) {
    if (type.kind == Kind::Operation && (row.attrs & kSizeIs)) value[row.governor.offset] = count;
  }
  return value;
}

}  // namespace test
