// PCX: a 128-byte header, then the picture's lines, each one run of bytes per plane, compressed
// with a run-length code whose runs may go on past a line's end; 256-colour pictures keep their
// palette in the last 769 bytes (a 12, then 256 RGB triples).
#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "pictures/picture.h"

namespace tessaly {
namespace {

constexpr size_t kHeaderBytes = 128;
constexpr size_t kEndPaletteBytes = 769;  // the 12 and 256 x 3
// A run byte repeats the next byte up to 63 times: no file can hold more lines than this allows.
constexpr int64_t kLongestRun = 63;

// The EGA's colours, for pictures whose header leaves its palette empty.
constexpr std::array<uint8_t, 48> kEgaPalette = {
    0,  0,   0,   0,   0,   170, 0,   170, 0,  0,   170, 170, 170, 0,   0,   170,
    0,  170, 170, 85,  0,   170, 170, 170, 85, 85,  85,  85,  85,  255, 85,  255,
    85, 85,  255, 255, 255, 85,  85,  255, 85, 255, 255, 255, 85,  255, 255, 255};

int Word(std::string_view b, size_t at) {
  return static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8;
}

// Reads the compressed lines: `want` bytes from data, runs crossing line ends included. False
// when the data ends first; got says how many bytes there were.
bool Expand(std::string_view data, bool compressed, std::vector<uint8_t>& out, size_t want,
            size_t& got) {
  out.resize(want);
  size_t o = 0, i = 0;
  if (!compressed) {
    got = std::min(want, data.size());
    std::memcpy(out.data(), data.data(), got);
    return got == want;
  }
  while (o < want && i < data.size()) {
    const auto b = static_cast<uint8_t>(data[i++]);
    if ((b & 0xC0) == 0xC0) {
      if (i >= data.size()) break;
      const auto v = static_cast<uint8_t>(data[i++]);
      const size_t n = std::min<size_t>(b & 0x3F, want - o);
      std::memset(out.data() + o, v, n);
      o += n;
    } else {
      out[o++] = b;
    }
  }
  got = o;
  return o == want;
}

}  // namespace

bool DecodePcx(std::string_view bytes, Picture& out, std::string& why) {
  if (bytes.size() < kHeaderBytes || static_cast<uint8_t>(bytes[0]) != 10) {
    why = "it is not a PCX picture";
    return false;
  }
  const int encoding = static_cast<uint8_t>(bytes[2]);
  const int bits = static_cast<uint8_t>(bytes[3]);
  const int planes = static_cast<uint8_t>(bytes[65]);
  const int lineBytes = Word(bytes, 66);
  const int x1 = Word(bytes, 4), y1 = Word(bytes, 6), x2 = Word(bytes, 8), y2 = Word(bytes, 10);
  if (encoding > 1) {
    why = "its PCX header names an unknown compression (" + std::to_string(encoding) + ")";
    return false;
  }
  if ((bits != 1 && bits != 2 && bits != 4 && bits != 8) || planes < 1 || planes > 4) {
    why = "its PCX header gives " + std::to_string(bits) + " bits in " + std::to_string(planes) +
          " planes, which no PCX picture has";
    return false;
  }
  const int totalBits = bits * planes;
  const bool trueColour = bits == 8 && planes >= 3;
  if (totalBits > 8 && !trueColour) {
    why = "its PCX header gives " + std::to_string(bits) + " bits in " + std::to_string(planes) +
          " planes, which no PCX picture has";
    return false;
  }
  if (x2 < x1 || y2 < y1) {
    why = "its PCX header gives an empty picture";
    return false;
  }
  const int width = x2 - x1 + 1, height = y2 - y1 + 1;
  if (width > kMaxPictureSide || height > kMaxPictureSide ||
      static_cast<int64_t>(width) * height > kMaxPicturePixels) {
    why = "it is " + std::to_string(width) + " x " + std::to_string(height) +
          " pixels, larger than a picture can be here";
    return false;
  }
  if (static_cast<int64_t>(lineBytes) * 8 < static_cast<int64_t>(width) * bits) {
    why = "its PCX header gives " + std::to_string(lineBytes) + " bytes a line, too few for " +
          std::to_string(width) + " pixels";
    return false;
  }

  // Where the 256-colour palette is, the lines end before it.
  std::string_view data = bytes.substr(kHeaderBytes);
  const bool needsEndPalette = totalBits > 4 && !trueColour;
  const uint8_t* endPalette = nullptr;
  if (needsEndPalette) {
    if (bytes.size() < kHeaderBytes + kEndPaletteBytes ||
        static_cast<uint8_t>(bytes[bytes.size() - kEndPaletteBytes]) != 12) {
      why = "its 256-colour palette is missing from the end of the file";
      return false;
    }
    endPalette = reinterpret_cast<const uint8_t*>(bytes.data() + bytes.size() - 768);
    data = data.substr(0, data.size() - kEndPaletteBytes);
  }

  const int64_t rowBytes = static_cast<int64_t>(lineBytes) * planes;
  const int64_t need = rowBytes * height;
  // A lying header: even runs of the longest kind could not fill that many lines.
  if ((encoding == 1 ? static_cast<int64_t>(data.size()) * kLongestRun
                     : static_cast<int64_t>(data.size())) < need) {
    why = "the file is cut short: it cannot hold the " + std::to_string(height) +
          " lines its header gives";
    return false;
  }
  std::vector<uint8_t> lines;
  size_t got = 0;
  if (!Expand(data, encoding == 1, lines, static_cast<size_t>(need), got)) {
    why = "the file is cut short at line " + std::to_string(got / rowBytes + 1) + " of " +
          std::to_string(height);
    return false;
  }

  // The 16 colours of the header, or the EGA's where the header left them all black.
  std::array<uint8_t, 48> header{};
  std::memcpy(header.data(), bytes.data() + 16, 48);
  bool empty = true;
  for (uint8_t v : header) empty = empty && v == 0;
  const uint8_t* palette16 = empty ? kEgaPalette.data() : header.data();

  out.width = width;
  out.height = height;
  out.rgb.assign(static_cast<size_t>(width) * height * 3, 0);
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = lines.data() + rowBytes * y;
    uint8_t* px = out.rgb.data() + static_cast<size_t>(y) * width * 3;
    for (int x = 0; x < width; ++x, px += 3) {
      if (trueColour) {
        for (int c = 0; c < 3; ++c) px[c] = row[c * lineBytes + x];
        continue;
      }
      int index = 0;
      for (int p = 0; p < planes; ++p) {
        const int bit = x * bits;
        const int v = (row[p * lineBytes + bit / 8] >> (8 - bits - bit % 8)) & ((1 << bits) - 1);
        index |= v << (p * bits);
      }
      const uint8_t* c = nullptr;
      uint8_t mono[3];
      if (endPalette) {
        c = endPalette + index * 3;
      } else if (totalBits == 1) {
        // One bit: black and white, whatever the header holds.
        mono[0] = mono[1] = mono[2] = index ? 255 : 0;
        c = mono;
      } else {
        c = palette16 + index * 3;
      }
      px[0] = c[0];
      px[1] = c[1];
      px[2] = c[2];
    }
  }
  return true;
}

}  // namespace tessaly
