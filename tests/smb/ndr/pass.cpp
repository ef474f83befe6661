#include "smb/ndr/pass.h"

#include <algorithm>
#include <cstring>

namespace test {
namespace {

using namespace ndr;

uint32_t numberAt(const uint8_t* local, size_t size) {
  uint32_t number = 0;
  std::memcpy(&number, local, size);
  return number;
}

struct Collector {
  Direction direction;
  std::vector<std::string> values;

  void addRow(const Row& row, const uint8_t* whole) {
    const uint8_t* local = whole + row.local.offset;
    if (row.attrs & (kPointer | kReference)) local = static_cast<uint8_t*>(loadPointer(local));
    if (!local) return values.push_back("null");

    const uint32_t governor = numberAt(whole + row.governor.offset, row.governor.size);
    const uint32_t count =
        (row.attrs & kSizeIs) ? governor : std::max<uint32_t>(row.fixed_count, 1);
    for (size_t i = 0; i < count; ++i) add(*row.type, local + i * row.type->local_size, governor);
  }

  void add(const ndr_type_desc& type, const uint8_t* local, uint32_t selector) {
    if (type.kind == Kind::Basic) {
      values.push_back(std::to_string(numberAt(local, type.local_size)));
    }
    if (type.kind == Kind::String) values.emplace_back(reinterpret_cast<const char*>(local));
    for (const Row& row : type.rows) {
      if (type.kind == Kind::Structure) {
        addRow(row, local);
      } else if (type.kind == Kind::Operation) {
        if (direction == Direction::Request ? row.in_request : row.in_response) addRow(row, local);
      } else if (row.selector == selector || row.is_default) {
        return addRow(row, local);
      }
    }
  }
};

}  // namespace

Pass::Pass(Mode mode, Direction direction, std::span<const uint8_t> received)
    : arena_(ndr_arena_create()), stream_(ndr_stream_create(*arena_, mode, direction, received)) {}

Pass Pass::sending(Direction direction) { return {Mode::Marshall, direction, {}}; }

Pass Pass::receiving(std::span<const uint8_t> pdu, Direction direction) {
  return {Mode::Unmarshall, direction, pdu};
}

ndr_walk_ref Pass::refer(const ndr_type_desc& type, void* local, Attributes attrs) const {
  return {.owner_stream = stream_.get(), .wire_type = &type, .local_addr = local, .attrs = attrs};
}

bool Pass::walk(const ndr_type_desc& type, void* local, uint32_t selector) {
  ndr_walk_ref ref = refer(type, local, type.kind == Kind::Union ? kSwitchIs : kPlain);
  ref.selector = selector;
  return type.kind == Kind::Interface ? type.walk(ref) : ndr_walk_operation(ref);
}

std::string Pass::failure() const {
  return std::to_string(int(stream_->fail_code)) + " at " + std::to_string(int(stream_->fail_site));
}

std::vector<std::string> valuesOf(const ndr_type_desc& type, const void* local, Direction direction,
                                  uint32_t selector) {
  Collector collector{direction};
  collector.add(type, static_cast<const uint8_t*>(local), selector);
  return collector.values;
}

std::vector<std::string> valuesOf(const Row& row, const void* whole) {
  Collector collector{};
  collector.addRow(row, static_cast<const uint8_t*>(whole));
  return collector.values;
}

}  // namespace test
