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

// What the header says, checked against what any PCX picture can be.
struct PcxHeader {
  int encoding = 0, bits = 0, planes = 0, lineBytes = 0, width = 0, height = 0;
  bool trueColour = false;
  int totalBits() const { return bits * planes; }
  int64_t rowBytes() const { return static_cast<int64_t>(lineBytes) * planes; }
};

bool ReadHeader(std::string_view bytes, PcxHeader& h, std::string& why) {
  if (bytes.size() < kHeaderBytes || static_cast<uint8_t>(bytes[0]) != 10) {
    why = "it is not a PCX picture";
    return false;
  }
  h.encoding = static_cast<uint8_t>(bytes[2]);
  h.bits = static_cast<uint8_t>(bytes[3]);
  h.planes = static_cast<uint8_t>(bytes[65]);
  h.lineBytes = Word(bytes, 66);
  const int x1 = Word(bytes, 4), y1 = Word(bytes, 6), x2 = Word(bytes, 8), y2 = Word(bytes, 10);
  if (h.encoding > 1) {
    why = "its PCX header names an unknown compression (" + std::to_string(h.encoding) + ")";
    return false;
  }
  h.trueColour = h.bits == 8 && h.planes >= 3;
  if ((h.bits != 1 && h.bits != 2 && h.bits != 4 && h.bits != 8) || h.planes < 1 || h.planes > 4 ||
      (h.totalBits() > 8 && !h.trueColour)) {
    why = "its PCX header gives " + std::to_string(h.bits) + " bits in " +
          std::to_string(h.planes) + " planes, which no PCX picture has";
    return false;
  }
  if (x2 < x1 || y2 < y1) {
    why = "its PCX header gives an empty picture";
    return false;
  }
  h.width = x2 - x1 + 1;
  h.height = y2 - y1 + 1;
  if (h.width > kMaxPictureSide || h.height > kMaxPictureSide ||
      static_cast<int64_t>(h.width) * h.height > kMaxPicturePixels) {
    why = "it is " + std::to_string(h.width) + " x " + std::to_string(h.height) +
          " pixels, larger than a picture can be here";
    return false;
  }
  if (static_cast<int64_t>(h.lineBytes) * 8 < static_cast<int64_t>(h.width) * h.bits) {
    why = "its PCX header gives " + std::to_string(h.lineBytes) + " bytes a line, too few for " +
          std::to_string(h.width) + " pixels";
    return false;
  }
  return true;
}

// The 256-colour palette at the end, where the picture needs one; the lines end before it.
bool TakeEndPalette(std::string_view bytes, const PcxHeader& h, std::string_view& data,
                    const uint8_t*& endPalette, std::string& why) {
  data = bytes.substr(kHeaderBytes);
  endPalette = nullptr;
  if (h.totalBits() <= 4 || h.trueColour) return true;
  if (bytes.size() < kHeaderBytes + kEndPaletteBytes ||
      static_cast<uint8_t>(bytes[bytes.size() - kEndPaletteBytes]) != 12) {
    why = "its 256-colour palette is missing from the end of the file";
    return false;
  }
  endPalette = reinterpret_cast<const uint8_t*>(bytes.data() + bytes.size() - 768);
  data = data.substr(0, data.size() - kEndPaletteBytes);
  return true;
}

// Every line of every plane, expanded.
bool ReadLines(std::string_view data, const PcxHeader& h, std::vector<uint8_t>& lines,
               std::string& why) {
  const int64_t need = h.rowBytes() * h.height;
  // A lying header: even runs of the longest kind could not fill that many lines.
  if ((h.encoding == 1 ? static_cast<int64_t>(data.size()) * kLongestRun
                       : static_cast<int64_t>(data.size())) < need) {
    why = "the file is cut short: it cannot hold the " + std::to_string(h.height) +
          " lines its header gives";
    return false;
  }
  size_t got = 0;
  if (!Expand(data, h.encoding == 1, lines, static_cast<size_t>(need), got)) {
    why = "the file is cut short at line " + std::to_string(got / h.rowBytes() + 1) + " of " +
          std::to_string(h.height);
    return false;
  }
  return true;
}

// The colour of pixel x of a line, from its planes' bits and the palette that applies.
void PaintPixel(const PcxHeader& h, const uint8_t* row, int x, const uint8_t* endPalette,
                const uint8_t* palette16, uint8_t* px) {
  if (h.trueColour) {
    for (int c = 0; c < 3; ++c) px[c] = row[c * h.lineBytes + x];
    return;
  }
  int index = 0;
  for (int p = 0; p < h.planes; ++p) {
    const int bit = x * h.bits;
    const int v = (row[p * h.lineBytes + bit / 8] >> (8 - h.bits - bit % 8)) & ((1 << h.bits) - 1);
    index |= v << (p * h.bits);
  }
  if (endPalette) {
    std::memcpy(px, endPalette + index * 3, 3);
  } else if (h.totalBits() == 1) {
    // One bit: black and white, whatever the header holds.
    px[0] = px[1] = px[2] = index ? 255 : 0;
  } else {
    std::memcpy(px, palette16 + index * 3, 3);
  }
}

}  // namespace

bool DecodePcx(std::string_view bytes, Picture& out, std::string& why) {
  PcxHeader h;
  if (!ReadHeader(bytes, h, why)) return false;
  std::string_view data;
  const uint8_t* endPalette = nullptr;
  if (!TakeEndPalette(bytes, h, data, endPalette, why)) return false;
  std::vector<uint8_t> lines;
  if (!ReadLines(data, h, lines, why)) return false;

  // The 16 colours of the header, or the EGA's where the header left them all black.
  std::array<uint8_t, 48> header{};
  std::memcpy(header.data(), bytes.data() + 16, 48);
  bool empty = true;
  for (uint8_t v : header) empty = empty && v == 0;
  const uint8_t* palette16 = empty ? kEgaPalette.data() : header.data();

  out.width = h.width;
  out.height = h.height;
  out.rgb.assign(static_cast<size_t>(h.width) * h.height * 3, 0);
  for (int y = 0; y < h.height; ++y) {
    const uint8_t* row = lines.data() + h.rowBytes() * y;
    uint8_t* px = out.rgb.data() + static_cast<size_t>(y) * h.width * 3;
    for (int x = 0; x < h.width; ++x, px += 3) PaintPixel(h, row, x, endPalette, palette16, px);
  }
  return true;
}

}  // namespace tessaly
