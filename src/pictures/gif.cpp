// GIF through giflib, record by record, so that only the first frame is read and its size is
// checked before any of its pixels are. The frame lies on the file's canvas at its own place;
// what it leaves uncovered, and its transparent colour, show the player's black.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "pictures/picture.h"

namespace tessaly {
namespace {

struct Reader {
  std::string_view bytes;
  size_t at = 0;
};

int ReadBytes(GifFileType* gif, GifByteType* buf, int n) {
  auto* r = static_cast<Reader*>(gif->UserData);
  const size_t take = std::min(static_cast<size_t>(n < 0 ? 0 : n), r->bytes.size() - r->at);
  std::memcpy(buf, r->bytes.data() + r->at, take);
  r->at += take;
  return static_cast<int>(take);
}

struct CloseGif {
  void operator()(GifFileType* g) const {
    int err = 0;
    DGifCloseFile(g, &err);
  }
};

std::string GifFailure(const GifFileType* gif) {
  if (gif->Error == D_GIF_ERR_READ_FAILED || gif->Error == D_GIF_ERR_EOF_TOO_SOON) {
    return "the file is cut short";
  }
  const char* text = GifErrorString(gif->Error);
  return std::string("its GIF data is broken (") + (text ? text : "unknown error") + ")";
}

bool TooLarge(int w, int h, std::string& why) {
  if (w > kMaxPictureSide || h > kMaxPictureSide ||
      static_cast<int64_t>(w) * h > kMaxPicturePixels) {
    why = "it is " + std::to_string(w) + " x " + std::to_string(h) +
          " pixels, larger than a picture can be here";
    return true;
  }
  return false;
}

// Reads an extension record; a graphics control block gives the frame's transparent colour.
bool SkipExtension(GifFileType* gif, int& transparent, std::string& why) {
  int code = 0;
  GifByteType* ext = nullptr;
  if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR) {
    why = GifFailure(gif);
    return false;
  }
  if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) {
    GraphicsControlBlock gcb;
    if (DGifExtensionToGCB(ext[0], ext + 1, &gcb) == GIF_OK) transparent = gcb.TransparentColor;
  }
  while (ext) {
    if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR) {
      why = GifFailure(gif);
      return false;
    }
  }
  return true;
}

// The frame's indices, line by line. An interlaced frame comes in four passes: every eighth
// line from 0, from 4, every fourth from 2, every second from 1.
bool ReadFrame(GifFileType* gif, int fw, int fh, bool interlaced, std::vector<GifPixelType>& frame,
               std::string& why) {
  frame.assign(static_cast<size_t>(fw) * fh, 0);
  static constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
  const int passes = interlaced ? 4 : 1;
  for (int p = 0; p < passes; ++p) {
    const int start = interlaced ? kStart[p] : 0, step = interlaced ? kStep[p] : 1;
    for (int y = start; y < fh; y += step) {
      if (DGifGetLine(gif, frame.data() + static_cast<size_t>(y) * fw, fw) == GIF_ERROR) {
        why = GifFailure(gif);
        return false;
      }
    }
  }
  return true;
}

// The frame laid on the canvas at its place, its transparent colour left black.
void PaintCanvas(const GifImageDesc& d, const std::vector<GifPixelType>& frame,
                 const ColorMapObject* map, int transparent, Picture& out) {
  const int cw = out.width, ch = out.height;
  out.rgb.assign(static_cast<size_t>(cw) * ch * 3, 0);
  for (int y = 0; y < d.Height; ++y) {
    const int cy = d.Top + y;
    if (cy < 0 || cy >= ch) continue;
    for (int x = 0; x < d.Width; ++x) {
      const int cx = d.Left + x;
      if (cx < 0 || cx >= cw) continue;
      const int index = frame[static_cast<size_t>(y) * d.Width + x];
      if (index == transparent || index >= map->ColorCount) continue;
      const GifColorType& c = map->Colors[index];
      uint8_t* px = out.rgb.data() + (static_cast<size_t>(cy) * cw + cx) * 3;
      px[0] = c.Red;
      px[1] = c.Green;
      px[2] = c.Blue;
    }
  }
}

// The first frame, its description just read: its size and the canvas checked, then its pixels.
bool DecodeFirstFrame(GifFileType* gif, int transparent, Picture& out, std::string& why) {
  if (DGifGetImageDesc(gif) == GIF_ERROR) {
    why = GifFailure(gif);
    return false;
  }
  const GifImageDesc& d = gif->Image;
  const int fw = d.Width, fh = d.Height;
  if (fw <= 0 || fh <= 0) {
    why = "its first frame is empty";
    return false;
  }
  if (TooLarge(fw, fh, why)) return false;
  // The canvas: the file's own, or the frame's where the file gives none.
  const int cw = gif->SWidth > 0 ? gif->SWidth : d.Left + fw;
  const int ch = gif->SHeight > 0 ? gif->SHeight : d.Top + fh;
  if (TooLarge(cw, ch, why)) return false;
  const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
  if (!map || !map->Colors || map->ColorCount <= 0) {
    why = "it has no colour table";
    return false;
  }
  std::vector<GifPixelType> frame;
  if (!ReadFrame(gif, fw, fh, d.Interlace, frame, why)) return false;
  out.width = cw;
  out.height = ch;
  PaintCanvas(d, frame, map, transparent, out);
  return true;
}

}  // namespace

bool DecodeGif(std::string_view bytes, Picture& out, std::string& why) {
  if (bytes.size() < 6 || (bytes.substr(0, 6) != "GIF87a" && bytes.substr(0, 6) != "GIF89a")) {
    why = "it is not a GIF picture";
    return false;
  }
  Reader reader{bytes};
  int err = 0;
  std::unique_ptr<GifFileType, CloseGif> gif(DGifOpen(&reader, ReadBytes, &err));
  if (!gif) {
    const char* text = GifErrorString(err);
    why = std::string("its GIF header is broken (") + (text ? text : "unknown error") + ")";
    return false;
  }
  int transparent = NO_TRANSPARENT_COLOR;
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) {
      why = GifFailure(gif.get());
      return false;
    }
    if (type == TERMINATE_RECORD_TYPE) {
      why = "it holds no picture";
      return false;
    }
    if (type == EXTENSION_RECORD_TYPE) {
      if (!SkipExtension(gif.get(), transparent, why)) return false;
    } else if (type == IMAGE_DESC_RECORD_TYPE) {
      return DecodeFirstFrame(gif.get(), transparent, out, why);
    }
  }
}

}  // namespace tessaly
