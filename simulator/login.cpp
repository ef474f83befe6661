/*
 * Reads a login from a request and judges it against the account in the settings. User name and
 * password are decrypted from fields of fixed size, each preceded by its length; judge() then
 * compares them as its kind of login demands.
 */
#include "simulator/login.h"

#include <algorithm>

namespace simulator {
namespace {

struct Secret {
  Field length;
  Range bytes;
};

constexpr Field kKind{4};
constexpr Field kGroup{5};
constexpr Secret kUser{{6, 4}, {10, 144}};
constexpr Secret kPassword{{154, 4}, {158, 80}};

std::optional<std::string> decrypt(ByteView request, const Secret& secret, const Cipher& cipher) {
  const size_t length = secret.length.get(request);
  const ByteView bytes = secret.bytes.get(request);
  // An empty secret never reaches the cipher. A length beyond the field, or a failed decryption,
  // makes the whole login unreadable.
  if (length == 0) return "";
  if (length > bytes.size()) return std::nullopt;
  const auto plain = cipher.decrypt(bytes.first(length));
  if (!plain) return std::nullopt;
  return std::string(plain->begin(), plain->end());
}

}  // namespace

std::optional<Login> readLogin(ByteView request, const Cipher& cipher) {
  const auto user = decrypt(request, kUser, cipher);
  const auto password = decrypt(request, kPassword, cipher);
  if (!user || !password) return std::nullopt;
  return Login{static_cast<LoginKind>(kKind.get(request)), kGroup.get(request) != 0, *user,
               *password};
}

LoginResult judge(const Login& login, const Account& account) {
  // A PIN code comes without a user name, and kinds other than Accounting and PinCode have only
  // the name checked.
  const bool hasUser = login.kind != LoginKind::PinCode;
  const bool hasPassword = login.kind == LoginKind::Accounting || login.kind == LoginKind::PinCode;
  // The kind is tested first and the name before the password, so if both are wrong the answer is
  // InvalidId.
  if (std::count(account.kinds.begin(), account.kinds.end(), login.kind) == 0) {
    return LoginResult::Error;
  }
  if (hasUser && login.user != account.user) return LoginResult::InvalidId;
  if (hasPassword && login.password != account.password) return LoginResult::InvalidPassword;
  return account.result;
}

}  // namespace simulator
