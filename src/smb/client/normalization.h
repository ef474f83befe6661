// Canonical decomposition and composition of single UCS-2 units. Beyond Hangul, only the scripts
// that make_unicode_tables.py lists take part, so that names keep their other characters.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace smb {

// The full decomposition of a unit; the unit itself when it has none.
class Decomposed {
 public:
  explicit Decomposed(char16_t unit) { add(unit); }

  const char16_t* begin() const { return units_.data(); }
  const char16_t* end() const { return units_.data() + size_; }

 private:
  void add(char16_t unit);

  std::array<char16_t, 4> units_;
  size_t size_ = 0;
};

std::optional<char16_t> composed(char16_t base, char16_t mark);

// 0 for a unit that no mark is sorted past.
uint8_t combiningClass(char16_t unit);

}  // namespace smb
