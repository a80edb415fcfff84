// PCX and GIF decoders: any bytes give a picture of the size it claims, within the limits, or
// a reason; never a crash or a read outside the input.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "pictures/picture.h"

using namespace tessaly;

namespace {

void Check(bool ok, const Picture& pic, const std::string& why) {
  if (!ok) {
    if (why.empty()) abort();
    return;
  }
  if (pic.width <= 0 || pic.height <= 0 || pic.width > kMaxPictureSide ||
      pic.height > kMaxPictureSide)
    abort();
  if (pic.rgb.size() != static_cast<size_t>(pic.width) * pic.height * 3) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  {
    Picture pic;
    std::string why;
    Check(DecodePcx(bytes, pic, why), pic, why);
  }
  {
    Picture pic;
    std::string why;
    Check(DecodeGif(bytes, pic, why), pic, why);
  }
  return 0;
}
