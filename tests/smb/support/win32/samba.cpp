#include "smb/support/samba.h"

#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace test {

struct Samba::Process {};

Samba::Samba(Signing signing) {
  const char* server =
      std::getenv(signing == Signing::Mandatory ? "SAMBA_mandatory" : "SAMBA_auto");
  if (!server) throw std::runtime_error("no Samba: run this program through with_samba");
  std::istringstream fields(server);
  for (uint8_t& byte : address_.host) {
    unsigned number = 0;
    (fields >> number).ignore();
    byte = uint8_t(number);
  }
  std::string folder;
  std::getline(fields >> address_.port >> std::ws, folder);
  folder_ = "Z:" + folder;
  for (const auto& entry : std::filesystem::directory_iterator(folder_)) remove_all(entry.path());
}

Samba::~Samba() = default;

}  // namespace test
