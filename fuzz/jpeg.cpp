// Any bytes as a JPEG block, decoded into an output of exactly the announced size.

#include <cstdlib>
#include <vector>

#include "codec/jfif_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Larger images reach no other code; they only take longer.
  constexpr uint64_t kMaxImageSize = 1 << 16;

  ImgLib::CJFIFDecoder decoder;
  const uint64_t imageSize = decoder.Decode({data, size});
  if (imageSize == 0) return 0;
  std::vector<uint8_t> image(imageSize <= kMaxImageSize ? imageSize : 1);
  const uint64_t decodedSize = decoder.Decode({data, size}, image);
  if (decodedSize != 0 && decodedSize != image.size()) std::abort();
  return 0;
}
