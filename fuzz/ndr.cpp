// Any bytes as a message of any description. Reading them must take memory in proportion to their
// size, and a response that was read must survive being written and read again.
//
// The first bytes choose the description, its selector, direction and byte order, and the count
// that a parameter block holds beforehand.

#include <cstdlib>

#include "smb/ndr/catalogue.h"
#include "smb/ndr/pass.h"

namespace {

using ndr::Direction;
using test::Pass;

constexpr size_t kChoiceSize = 4;
constexpr uint8_t kRequestBit = 0x01;
constexpr uint8_t kBigEndianBit = 0x02;

// Each identifier of 4 bytes may queue a reference, and so may each parameter.
uint64_t memoryLimit(size_t size) { return (size / 2 + 16) * sizeof(ndr::ndr_walk_ref); }

void require(bool condition) {
  if (!condition) std::abort();
}

void sendAndReadAgain(const ndr::ndr_type_desc& type, uint32_t selector, uint8_t count,
                      test::Bytes& value) {
  Pass out = Pass::sending(Direction::Response);
  // Longer strings are received than sent.
  if (!out.walk(type, value.data(), selector)) {
    return require(out.stream().fail_code == ndr::Failure::BadString);
  }

  test::Bytes again = test::emptyValue(type, count);
  Pass in = Pass::receiving(out.bytes());
  require(in.walk(type, again.data(), selector));
  require(test::valuesOf(type, again.data(), Direction::Response, selector) ==
          test::valuesOf(type, value.data(), Direction::Response, selector));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kChoiceSize) return 0;
  const auto& all = test::allDescriptions();
  const ndr::ndr_type_desc& type = *all[data[0] % all.size()];
  const uint32_t selector = type.rows[data[1] % type.rows.size()].selector;
  const Direction direction = (data[2] & kRequestBit) ? Direction::Request : Direction::Response;
  const uint8_t count = data[3];

  test::Bytes value = test::emptyValue(type, count);
  Pass in = Pass::receiving({data + kChoiceSize, size - kChoiceSize}, direction);
  in.stream().byte_swap = data[2] & kBigEndianBit;
  const bool succeeded = in.walk(type, value.data(), selector);
  require(succeeded == (in.stream().fail_code == ndr::Failure::None));
  require(in.allocated() <= memoryLimit(size));

  if (!succeeded) {
    // The report's dump reads the data too.
    in.stream().trace_sink = [](std::string_view) {};
    in.stream().methods->report_error(in.stream(), in.stream().queue_current);
  } else if (direction == Direction::Response) {
    sendAndReadAgain(type, selector, count, value);
  }
  return 0;
}
