// Picture files made by the tests: PCX files of any depth and plane layout, run-length coded
// with or without runs across line ends, and GIF files written by giflib's encoder.
#pragma once
#include <gif_lib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tessaly::testing {

struct PcxSpec {
  int bits = 8, planes = 1;
  int width = 8, height = 4;
  // Colour indices, one a pixel, row by row (or 3 or 4 bytes a pixel for 8 bits in 3 or 4 planes).
  std::vector<uint8_t> pixels;
  std::vector<uint8_t> palette16 = std::vector<uint8_t>(48, 0);
  std::vector<uint8_t> palette256;  // 768 bytes, written at the end with its 12 when not empty
  bool compressed = true;
  bool runsAcrossLines = false;  // one run-length stream for the whole picture
  int lineBytes = 0;             // 0: the least even count that holds a line
};

inline void PcxRuns(const std::vector<uint8_t>& raw, std::string& out) {
  for (size_t i = 0; i < raw.size();) {
    size_t n = 1;
    while (i + n < raw.size() && raw[i + n] == raw[i] && n < 63) ++n;
    if (n > 1 || raw[i] >= 0xC0) out += static_cast<char>(0xC0 | n);
    out += static_cast<char>(raw[i]);
    i += n;
  }
}

inline int PcxLineBytes(const PcxSpec& s) {
  if (s.lineBytes) return s.lineBytes;
  const int b = (s.width * s.bits + 7) / 8;
  return b + (b & 1);
}

inline std::string MakePcx(const PcxSpec& s) {
  std::string out(128, '\0');
  auto word = [&](int at, int v) {
    out[at] = static_cast<char>(v & 0xFF);
    out[at + 1] = static_cast<char>((v >> 8) & 0xFF);
  };
  out[0] = 10;
  out[1] = 5;
  out[2] = s.compressed ? 1 : 0;
  out[3] = static_cast<char>(s.bits);
  word(4, 0);
  word(6, 0);
  word(8, s.width - 1);
  word(10, s.height - 1);
  for (int i = 0; i < 48; ++i) out[16 + i] = static_cast<char>(s.palette16[i]);
  out[65] = static_cast<char>(s.planes);
  const int lb = PcxLineBytes(s);
  word(66, lb);
  word(68, 1);
  const bool trueColour = s.bits == 8 && s.planes >= 3;
  std::vector<uint8_t> all;
  for (int y = 0; y < s.height; ++y) {
    for (int p = 0; p < s.planes; ++p) {
      std::vector<uint8_t> line(lb, 0);
      for (int x = 0; x < s.width; ++x) {
        if (trueColour) {
          line[x] = s.pixels[(static_cast<size_t>(y) * s.width + x) * s.planes + p];
          continue;
        }
        const int v =
            (s.pixels[static_cast<size_t>(y) * s.width + x] >> (p * s.bits)) & ((1 << s.bits) - 1);
        const int bit = x * s.bits;
        line[bit / 8] |= static_cast<uint8_t>(v << (8 - s.bits - bit % 8));
      }
      if (s.runsAcrossLines || !s.compressed) {
        all.insert(all.end(), line.begin(), line.end());
      } else {
        PcxRuns(line, out);
      }
    }
  }
  if (!s.compressed) {
    out.append(all.begin(), all.end());
  } else if (s.runsAcrossLines) {
    PcxRuns(all, out);
  }
  if (!s.palette256.empty()) {
    out += '\x0C';
    out.append(s.palette256.begin(), s.palette256.end());
  }
  return out;
}

struct GifSpec {
  int canvasWidth = 8, canvasHeight = 4;
  int left = 0, top = 0, width = 8, height = 4;
  std::vector<uint8_t> pixels;   // indices of the frame, row by row
  std::vector<uint8_t> palette;  // RGB triples, a power of two of them
  bool interlaced = false;
  bool version89 = false;
  int transparent = -1;  // a graphics control block with this transparent index (89a)
  bool localMap = false;
  int frames = 1;  // later frames are all index 0
};

inline int GifWrite(GifFileType* gif, const GifByteType* data, int n) {
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), n);
  return n;
}

inline std::string MakeGif(const GifSpec& s) {
  std::string out;
  int err = 0;
  GifFileType* gif = EGifOpen(&out, GifWrite, &err);
  if (!gif) return out;
  EGifSetGifVersion(gif, s.version89);
  std::vector<GifColorType> colours(s.palette.size() / 3);
  for (size_t i = 0; i < colours.size(); ++i)
    colours[i] = {s.palette[i * 3], s.palette[i * 3 + 1], s.palette[i * 3 + 2]};
  ColorMapObject* map = GifMakeMapObject(static_cast<int>(colours.size()), colours.data());
  EGifPutScreenDesc(gif, s.canvasWidth, s.canvasHeight, 8, 0, s.localMap ? nullptr : map);
  for (int f = 0; f < s.frames; ++f) {
    if (s.transparent >= 0) {
      const GifByteType gcb[4] = {1, 0, 0, static_cast<GifByteType>(s.transparent)};
      EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, gcb);
    }
    EGifPutImageDesc(gif, s.left, s.top, s.width, s.height, s.interlaced,
                     s.localMap ? map : nullptr);
    std::vector<GifPixelType> zero(s.width, 0);
    auto put = [&](int y) {
      if (f > 0) {
        EGifPutLine(gif, zero.data(), s.width);
        return;
      }
      std::vector<GifPixelType> line(s.pixels.begin() + static_cast<size_t>(y) * s.width,
                                     s.pixels.begin() + static_cast<size_t>(y + 1) * s.width);
      EGifPutLine(gif, line.data(), s.width);
    };
    if (s.interlaced) {
      static constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
      for (int p = 0; p < 4; ++p)
        for (int y = kStart[p]; y < s.height; y += kStep[p]) put(y);
    } else {
      for (int y = 0; y < s.height; ++y) put(y);
    }
  }
  EGifCloseFile(gif, &err);
  GifFreeMapObject(map);
  return out;
}

}  // namespace tessaly::testing
