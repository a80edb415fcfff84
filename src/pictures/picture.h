// Pictures as the player shows them: PCX files read by the program's own decoder, GIF files
// through giflib. A decoded picture is plain 8-bit RGB, row by row from the top.
//
// Files come from anywhere, so no header is trusted: every length is checked against the bytes
// that remain, and a size is refused before anything is allocated for it.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // width x height x 3 bytes
};

// The player's screen that pictures are placed on.
constexpr int kPlayerWidth = 640, kPlayerHeight = 480;
// Larger pictures than this are refused: the player's biggest mode is 1024 x 768, and the limit
// keeps a decoded picture under 12 MiB whatever a header claims.
constexpr int kMaxPictureSide = 4096;
constexpr int64_t kMaxPicturePixels = 2048LL * 2048;
// A file larger than this is not read at all.
constexpr int64_t kMaxPictureFileBytes = 32LL * 1024 * 1024;

// Each returns false with the reason, as the user should read it, in why.
bool DecodePcx(std::string_view bytes, Picture& out, std::string& why);
bool DecodeGif(std::string_view bytes, Picture& out, std::string& why);

// The file's kind by its extension (".PCX", ".GIF", case-blind); false for anything else.
bool IsPictureName(std::string_view name);
// Reads a picture file from the host: PCX or GIF by its first bytes.
bool LoadPicture(const std::string& hostPath, Picture& out, std::string& why);

}  // namespace tessaly
