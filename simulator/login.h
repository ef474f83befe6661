// USER AUTHENTICATION.
#pragma once

#include "simulator/cipher.h"
#include "simulator/record.h"

namespace simulator {

// None when the user or the password cannot be decrypted.
std::optional<Login> readLogin(ByteView request, const Cipher& cipher);

LoginResult judge(const Login& login, const Account& account);

}  // namespace simulator
