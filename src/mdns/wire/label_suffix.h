// The numbers that make a label unique after a name conflict: "-2" on a plain label, such as a
// host's, and " (2)" on one of rich text, such as a service's.
#pragma once

#include <cstdint>
#include <string_view>

#include "mdns/wire/domain_name.h"

namespace mdns {

enum class LabelStyle { Plain, RichText };

// Adds the suffix 2, or raises the one that is there.
void BumpLabelSuffix(DomainLabel& label, LabelStyle style);

bool HasLabelSuffix(const DomainLabel& label, LabelStyle style);
uint32_t StripLabelSuffix(DomainLabel& label, LabelStyle style);

// Shortens the label as far as the suffix needs.
void AddLabelSuffix(DomainLabel& label, uint32_t value, LabelStyle style);

// The length to which to cut a text so that no character is split and no blank ends it.
size_t CutUTF8Text(std::string_view text, size_t maximum);

}  // namespace mdns
