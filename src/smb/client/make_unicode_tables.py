#!/usr/bin/env python3
"""Writes unicode_tables.h, beside this file, from the Unicode Character Database.

Usage: make_unicode_tables.py [FOLDER]    (by default that of Debian's package unicode-data)
"""

import sys
import textwrap
from pathlib import Path

# The pages of 256 characters whose characters decompose: alphabets and kana. Symbols and
# compatibility ideographs do not, since no composition would bring them back.
PAGES = {*range(0x00, 0x05), 0x06, *range(0x09, 0x0E), 0x0F, 0x10, 0x1E, 0x1F, 0x30, 0xFB}

HEADER = """\
// Written by make_unicode_tables.py from Unicode {version}. Do not edit.
#pragma once

#include <cstdint>

namespace smb {{

struct Composite {{
  char16_t unit;
  char16_t base;
  char16_t mark;  // 0 when the unit stands for its base alone
}};

struct ClassRange {{
  char16_t first;
  char16_t last;
  uint8_t value;
}};

// clang-format off

// Sorted by unit.
inline constexpr Composite kDecompositions[] = {{
{decompositions}
}};

// The rows of kDecompositions that are composed again, sorted by mark and then by base.
inline constexpr uint16_t kCompositions[] = {{
{compositions}
}};

inline constexpr ClassRange kCombiningClasses[] = {{
{classes}
}};

// Bytes 0x80 to 0xFF.
inline constexpr char16_t kCodePage437[] = {{
{code_page}
}};

// clang-format on

}}  // namespace smb
"""


def records(path):
    """The fields of each line that is not a comment."""
    lines = (line.partition("#")[0].strip() for line in path.read_text("utf-8").splitlines())
    return [line.split(";") for line in lines if line]


def class_ranges(classes):
    ranges = []
    for unit, value in sorted(classes.items()):
        if ranges and ranges[-1][1:] == [unit - 1, value]:
            ranges[-1][1] = unit
        else:
            ranges.append([unit, unit, value])
    return ranges


def table(items):
    text = " ".join(f"{item}," for item in items)
    return textwrap.fill(text, 100, initial_indent="    ", subsequent_indent="    ")


def main():
    folder = Path(sys.argv[1] if len(sys.argv) > 1 else "/usr/share/unicode")
    exclusions = folder / "CompositionExclusions.txt"
    excluded = {int(fields[0], 16) for fields in records(exclusions)}

    rows, classes = [], {}
    for code, _, _, value, _, parts, *_ in records(folder / "UnicodeData.txt"):
        unit = int(code, 16)
        if unit <= 0xFFFF and value != "0":
            classes[unit] = int(value)
        if unit >> 8 in PAGES and parts and not parts.startswith("<"):
            base, mark, *_ = [int(part, 16) for part in parts.split()] + [0]
            rows.append((unit, base, mark))

    composable = sorted(
        (mark, base, row)
        for row, (unit, base, mark) in enumerate(rows)
        if mark and unit not in excluded and unit not in classes and base not in classes
    )
    header = HEADER.format(
        version=exclusions.read_text("utf-8").split("-")[1].partition(".txt")[0],
        decompositions=table("{0x%04X,0x%04X,0x%04X}" % row for row in rows),
        compositions=table(row for _, _, row in composable),
        classes=table("{0x%04X,0x%04X,%d}" % tuple(row) for row in class_ranges(classes)),
        code_page=table("0x%04X" % ord(c) for c in bytes(range(0x80, 0x100)).decode("cp437")),
    )
    Path(__file__).with_name("unicode_tables.h").write_text(header)


if __name__ == "__main__":
    main()
