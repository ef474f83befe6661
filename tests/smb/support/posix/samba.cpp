#include "smb/support/samba.h"

#include <optional>
#include <stdexcept>

#include "support/child_process.h"
#include "support/network_namespace.h"
#include "support/temp_folder.h"

namespace test {
namespace {

// Samba sets up its databases before it serves, which takes long under a sanitizer.
constexpr WaitBound kSambaStart = std::chrono::minutes(2);

}  // namespace

struct Samba::Process {
  NetworkNamespace network;
  TempFolder folder;
  std::optional<ChildProcess> server;
};

Samba::Samba(Signing signing)
    : process_(std::make_unique<Process>()), folder_(process_->folder / "scans") {
  writeFile("/proc/sys/net/ipv4/ip_unprivileged_port_start", "0");
  ChildProcess& server = process_->server.emplace(
      std::vector<std::string>{KF_RUN_SAMBA, process_->folder.path(), "127.0.0.1", "445 139",
                               signing == Signing::Mandatory ? "mandatory" : "auto"},
      std::vector<std::string>{}, kSambaStart);
  if (!server.waitForOutput("ready\n")) throw std::runtime_error("no Samba: " + server.output());
}

Samba::~Samba() = default;

}  // namespace test
