// What a failed walk leaves on its stream: what went wrong, and in which step.
#pragma once

#include <cstdint>

namespace ndr {

// The formatter cannot yet lay out an attribute between "enum class" and the name.
// clang-format off
enum class [[nodiscard]] Failure : int16_t {
  None = 0,
  NoMemory = -1,
  BadMode = -2,
  Truncated = -3,
  CannotGrow = -4,
  CannotPad = -5,
  SelectorWithoutUnion = -7,
  NoArm = -8,
  UnionWithoutSelector = -9,
  CountMismatch = -10,
  ConformanceMissing = -11,
  ConformanceOutsideConstruct = -12,
  ConformanceTwice = -13,
  ArrayOfVarying = -15,
  IndirectUnion = -16,
  BadOuterAttributes = -17,
  OuterUnion = -18,
  UnsizedAtTop = -20,
  BadInnerAttributes = -21,
  WrongWay = -22,
  BadString = -24,
  StringOffset = -25,
  WordOutsideOuter = -26,
};
// clang-format on

enum class Site : int16_t {
  None = 0,

  TopValue = 324,
  TopCount = 332,
  TopArray = 338,
  TopAttributes = 356,
  Queueing = 416,
  Inner = 1595,
  BasicValue = 1812,

  OuterUnion = 616,
  OuterAttributes = 652,
  ValueMemory = 709,
  ValueMode = 718,
  FixedArrayMemory = 797,
  FixedArrayMode = 806,
  ArrayCount = 896,
  ArrayMemory = 902,
  ArrayMode = 911,
  ConstructMemory = 1029,
  ConstructMode = 1038,
  ConstructEnd = 1065,
  ConformanceOwner = 1089,
  ConformanceRepeat = 1094,
  ConformanceCount = 1126,
  ConformanceMode = 1132,

  WideStringLength = 1197,
  StringLength = 1215,
  StringHeader = 1256,
  StringMemory = 1274,
  StringMode = 1286,

  ReadWordPlace = 1361,
  ReadWordWay = 1367,
  ReadWordMode = 1376,
  WriteWordPlace = 1396,
  WriteWordWay = 1407,
  WriteWordMode = 1411,
  Padding = 1449,
  AlignmentMode = 1458,
  Growth = 1485,
  EndOfData = 1493,
  ReservationMode = 1497,

  AceObjectType = 157,
  AceObjectInheritedType = 200,
  AceObjectContainer = 281,
  BindAck = 314,
  PacketType = 778,
  ShareAddLevel = 2217,
  SrvsvcOperation = 2749,
  WkssvcOperation = 3353,
  SpoolssOperation = 3375,
};

}  // namespace ndr
