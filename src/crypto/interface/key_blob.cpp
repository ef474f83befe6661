#include "crypto/interface/key_blob.h"

#include "primitives/byte_order.h"
#include "primitives/byte_reader.h"

namespace crypto {
namespace {

using primitives::storeBig;

constexpr size_t kWordSize = 4;
constexpr size_t kTypeOffset = 4;
constexpr size_t kCurveOffset = 8;

struct Layout {
  bool hasCurve;
  size_t componentCount;
  size_t fieldSize;

  constexpr size_t offsetOf(size_t component) const {
    return kCurveOffset + (hasCurve ? kWordSize : 0) + component * (kWordSize + fieldSize);
  }
  constexpr size_t size() const { return offsetOf(componentCount); }
};

constexpr Layout kRsaLayout = {.hasCurve = false,
                               .componentCount = KeyRecord::kComponentCount,
                               .fieldSize = KeyRecord::kMaxComponentSize};
constexpr Layout kEcLayout = {.hasCurve = true, .componentCount = 3, .fieldSize = 72};
static_assert(kRsaLayout.size() == kRsaBlobSize && kEcLayout.size() == kEcBlobSize);

void makeBigEndian(uint8_t* word) {
  storeBig<uint32_t>(word, primitives::loadLittle<uint32_t>(word));
}

void writePublicPart(const Layout& layout, const KeyRecord& record, uint8_t* blob) {
  storeBig<uint32_t>(blob, record.id);
  makeBigEndian(blob + kTypeOffset);
  if (layout.hasCurve) makeBigEndian(blob + kCurveOffset);
  for (size_t i = 0; i < layout.componentCount; ++i) {
    uint8_t* length = blob + layout.offsetOf(i);
    if (KeyRecord::isPublic(i)) {
      storeBig<uint32_t>(length, record.components[i].length);
      std::ranges::copy(record.components[i].view(), length + kWordSize);
    } else {
      makeBigEndian(length);
    }
  }
}

Result read(const Layout& layout, ByteView blob, KeyRecord& record) {
  if (blob.size() != layout.size()) return Result::KeySizeInvalid;
  primitives::ByteReader reader(blob);
  record.id = reader.u32();
  record.type = reader.u32();
  if (layout.hasCurve) record.curve = CurveId(reader.u32());
  for (size_t i = 0; i < layout.componentCount; ++i) {
    const uint32_t length = reader.u32();
    if (length > layout.fieldSize) return Result::KeySizeInvalid;
    record.components[i].assign(reader.take(layout.fieldSize).first(length));
  }
  return Result::Ok;
}

}  // namespace

void CrAL_RSAKeyToBlob(const KeyRecord& record, uint8_t* blob) {
  writePublicPart(kRsaLayout, record, blob);
}

void CrAL_ECKeyToBlob(const KeyRecord& record, Family family, uint8_t* blob) {
  writePublicPart(kEcLayout, record, blob);
  if (family == Family::Ec) {
    storeBig<uint32_t>(blob + kTypeOffset, record.type);
    storeBig<uint32_t>(blob + kCurveOffset, uint32_t(record.curve));
  }
}

Result CrAL_BlobToRSAKey(ByteView blob, KeyRecord& record) {
  return read(kRsaLayout, blob, record);
}

Result CrAL_BlobToECKey(ByteView blob, KeyRecord& record) { return read(kEcLayout, blob, record); }

}  // namespace crypto
