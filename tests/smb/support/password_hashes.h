// What is as good as alice's password "Password": its NT hash and the session key of NTLM that is
// made of it (MS-NLMP), its LM hash without a change of case, and the NTLMv2 hash of ALICE in
// OFFICE.
#pragma once

#include <utility>

#include "support/bytes.h"

namespace test {

inline const std::pair<const char*, Bytes> kHashesOfThePassword[] = {
    {"the NT hash", fromHex("a4f49c406510bdcab6824ee7c30fd852")},
    {"the NTLM session key", fromHex("d87262b0cde4b1cb7499becccdf10784")},
    {"the LM hash", fromHex("a932545942590deb51ba9e66d34def62")},
    {"the NTLMv2 hash", fromHex("aa5fcbe5984ea94d8a43226cef5d861b")},
};

}  // namespace test
