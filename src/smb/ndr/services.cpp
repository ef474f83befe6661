#include "smb/ndr/services.h"

#include "smb/ndr/spoolss.h"
#include "smb/ndr/srvsvc.h"

namespace ndr {
namespace {

constexpr char kNdrSyntaxUuid[] = "8a885d04-1ceb-11c9-9fe808002b104860";
constexpr int32_t kNdrSyntaxVersion = 2;

}  // namespace

constinit const rpc_service_entry srvsvc_service = {
    .service_name = "srvsvc",
    .service_title = "Server services",
    .pipe_name = R"(\srvsvc)",
    .pipe_path = R"(\PIPE\ntsvcs)",
    .interface_uuid = "4b324fc8-1670-01d3-12785a47bf6ee188",
    .interface_version = 3,
    .syntax_uuid = kNdrSyntaxUuid,
    .syntax_version = kNdrSyntaxVersion,
    .interface_desc = &srvsvc_interface,
};

constinit const rpc_service_entry spoolss_service = {
    .service_name = "spoolss",
    .service_title = "Print Spool Service",
    .pipe_name = R"(\spoolss)",
    .pipe_path = R"(\PIPE\spoolss)",
    .interface_uuid = "12345678-1234-abcd-ef000123456789ab",
    .interface_version = 1,
    .syntax_uuid = kNdrSyntaxUuid,
    .syntax_version = kNdrSyntaxVersion,
    .interface_desc = &spoolss_interface,
};

}  // namespace ndr
