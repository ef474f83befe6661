// PDUs that tests write by hand, in hexadecimal.
#pragma once

#include <gmock/gmock.h>

#include <string>

#include "smb/ndr/pass.h"

namespace test {

// And has not failed.
MATCHER_P(HasSent, digits, "has sent " + toHex(fromHex(digits))) {
  *result_listener << "which has sent " << toHex(arg.bytes()) << " and ended with "
                   << arg.failure();
  return arg.bytes() == fromHex(digits) && arg.stream().fail_code == ndr::Failure::None;
}

inline void PrintTo(const Pass& pass, std::ostream* out) {
  *out << "a pass with the failure " << pass.failure();
}

}  // namespace test
