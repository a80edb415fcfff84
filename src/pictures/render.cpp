#include "pictures/render.h"

#include <chafa.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstring>

namespace tessaly {
namespace {

// Where a terminal does not say how large its cells are: the common shape, twice as high as wide.
constexpr int kDefaultCellWidth = 10, kDefaultCellHeight = 20;

void CellSize(const GraphicsAbility& a, int& w, int& h) {
  w = a.cellWidth > 0 ? a.cellWidth : kDefaultCellWidth;
  h = a.cellHeight > 0 ? a.cellHeight : kDefaultCellHeight;
}

// The pixels the overlay has, for its cells.
void DevicePixels(const GraphicsAbility& a, const PicturePlace& place, int& w, int& h) {
  if (a.kind == GraphicsKind::kBlocks) {
    w = place.cols;
    h = place.rows * (a.halfBlocks ? 2 : 1);
    return;
  }
  int cw = 0, ch = 0;
  CellSize(a, cw, ch);
  w = place.cols * cw;
  h = place.rows * ch;
}

ChafaCanvasMode CanvasMode(int colours) {
  if (colours >= (1 << 24)) return CHAFA_CANVAS_MODE_TRUECOLOR;
  if (colours >= 256) return CHAFA_CANVAS_MODE_INDEXED_256;
  if (colours >= 16) return CHAFA_CANVAS_MODE_INDEXED_16;
  return CHAFA_CANVAS_MODE_INDEXED_8;
}

// libchafa (and the GLib it needs) is loaded when the first picture is made, not at the start,
// so that starting the program does not pay for loading it.
// clang-format off
#define TESSALY_CHAFA_CALLS(X) \
  X(chafa_canvas_config_new) \
  X(chafa_canvas_config_set_geometry) \
  X(chafa_canvas_config_set_pixel_mode) \
  X(chafa_canvas_config_set_canvas_mode) \
  X(chafa_canvas_config_set_symbol_map) \
  X(chafa_canvas_config_set_work_factor) \
  X(chafa_canvas_config_set_cell_geometry) \
  X(chafa_canvas_config_unref) \
  X(chafa_symbol_map_new) \
  X(chafa_symbol_map_add_by_tags) \
  X(chafa_symbol_map_unref) \
  X(chafa_canvas_new) \
  X(chafa_canvas_draw_all_pixels) \
  X(chafa_canvas_get_char_at) \
  X(chafa_canvas_get_colors_at) \
  X(chafa_canvas_get_raw_colors_at) \
  X(chafa_canvas_print) \
  X(chafa_canvas_unref) \
  X(chafa_term_db_get_default) \
  X(chafa_term_db_get_fallback_info) \
  X(chafa_term_info_unref) \
  X(g_string_free)
// clang-format on

struct Chafa {
#define TESSALY_CHAFA_POINTER(name) decltype(&::name) name = nullptr;
  TESSALY_CHAFA_CALLS(TESSALY_CHAFA_POINTER)
#undef TESSALY_CHAFA_POINTER
  std::string error;  // why it could not be had; "" when it is here
};

Chafa LoadChafa() {
  Chafa c;
  void* lib = dlopen("libchafa.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    const char* e = dlerror();
    c.error = std::string("pictures need libchafa (") + (e ? e : "libchafa.so.0 not found") + ")";
    return c;
  }
  // The library stays loaded for the rest of the run.
#define TESSALY_CHAFA_LOOKUP(name)                                \
  c.name = reinterpret_cast<decltype(c.name)>(dlsym(lib, #name)); \
  if (!c.name && c.error.empty()) c.error = "pictures need libchafa 1.8 or later (no " #name ")";
  TESSALY_CHAFA_CALLS(TESSALY_CHAFA_LOOKUP)
#undef TESSALY_CHAFA_LOOKUP
  return c;
}

const Chafa& TheChafa() {
  static const Chafa chafa = LoadChafa();
  return chafa;
}

}  // namespace

bool PicturesAvailable(std::string& why) {
  why = TheChafa().error;
  return why.empty();
}

Picture PlayerScreen(const Picture& pic, int x, int y) {
  Picture screen;
  screen.width = kPlayerWidth;
  screen.height = kPlayerHeight;
  screen.rgb.assign(static_cast<size_t>(kPlayerWidth) * kPlayerHeight * 3, 0);
  if (pic.width <= 0 || pic.height <= 0) return screen;
  const Picture* src = &pic;
  Picture smaller;
  if (pic.width > kPlayerWidth || pic.height > kPlayerHeight) {
    // The side that is furthest over decides; the other keeps the picture's shape.
    int w = kPlayerWidth, h = static_cast<int>(static_cast<int64_t>(pic.height) * w / pic.width);
    if (h > kPlayerHeight) {
      h = kPlayerHeight;
      w = static_cast<int>(static_cast<int64_t>(pic.width) * h / pic.height);
    }
    smaller = ScalePicture(pic, std::max(w, 1), std::max(h, 1));
    src = &smaller;
    x = y = 0;
  }
  for (int r = 0; r < src->height; ++r) {
    const int sy = y + r;
    if (sy < 0 || sy >= kPlayerHeight) continue;
    const int c0 = std::max(0, -x), c1 = std::min(src->width, kPlayerWidth - x);
    if (c1 <= c0) continue;
    std::memcpy(screen.rgb.data() + (static_cast<size_t>(sy) * kPlayerWidth + x + c0) * 3,
                src->rgb.data() + (static_cast<size_t>(r) * src->width + c0) * 3,
                static_cast<size_t>(c1 - c0) * 3);
  }
  return screen;
}

PicturePlace PlacePicture(const GraphicsAbility& ability, int textRows, int textCols) {
  int cw = 0, ch = 0;
  CellSize(ability, cw, ch);
  const int rows = std::max(1, ability.kind == GraphicsKind::kBlocks ? textRows : textRows - 1);
  PicturePlace p;
  const int64_t availW = static_cast<int64_t>(textCols) * cw,
                availH = static_cast<int64_t>(rows) * ch;
  if (availW * 3 >= availH * 4) {
    p.rows = rows;
    p.cols = static_cast<int>(std::clamp<int64_t>((availH * 4 / 3 + cw / 2) / cw, 1, textCols));
  } else {
    p.cols = textCols;
    p.rows = static_cast<int>(std::clamp<int64_t>((availW * 3 / 4 + ch / 2) / ch, 1, rows));
  }
  return p;
}

void CellOfPixel(const PicturePlace& place, int x, int y, int& row, int& col) {
  col = place.left + static_cast<int>(static_cast<int64_t>(std::clamp(x, 0, kPlayerWidth - 1)) *
                                      place.cols / kPlayerWidth);
  row = place.top + static_cast<int>(static_cast<int64_t>(std::clamp(y, 0, kPlayerHeight - 1)) *
                                     place.rows / kPlayerHeight);
}

void PixelOfCell(const PicturePlace& place, int row, int col, int& x, int& y) {
  const int c = std::clamp(col - place.left, 0, place.cols - 1);
  const int r = std::clamp(row - place.top, 0, place.rows - 1);
  x = static_cast<int>((2LL * c + 1) * kPlayerWidth / (2LL * place.cols));
  y = static_cast<int>((2LL * r + 1) * kPlayerHeight / (2LL * place.rows));
}

Picture ScalePicture(const Picture& src, int w, int h, const Cross& cross) {
  Picture out;
  out.width = w;
  out.height = h;
  out.rgb.assign(static_cast<size_t>(w) * h * 3, 0);
  if (src.width <= 0 || src.height <= 0) return out;
  // Each pixel is the mean of the source pixels its area covers (at least one).
  std::vector<int> x0(w + 1);
  for (int x = 0; x <= w; ++x) x0[x] = static_cast<int>(static_cast<int64_t>(x) * src.width / w);
  for (int y = 0; y < h; ++y) {
    const int ya = static_cast<int>(static_cast<int64_t>(y) * src.height / h);
    const int yb = std::max(ya + 1, static_cast<int>(static_cast<int64_t>(y + 1) * src.height / h));
    for (int x = 0; x < w; ++x) {
      const int xa = x0[x], xb = std::max(xa + 1, x0[x + 1]);
      uint32_t sum[3] = {0, 0, 0};
      for (int sy = ya; sy < yb; ++sy) {
        const uint8_t* p = src.rgb.data() + (static_cast<size_t>(sy) * src.width + xa) * 3;
        for (int sx = xa; sx < xb; ++sx, p += 3) {
          sum[0] += p[0];
          sum[1] += p[1];
          sum[2] += p[2];
        }
      }
      const uint32_t n = static_cast<uint32_t>((yb - ya) * (xb - xa));
      uint8_t* o = out.rgb.data() + (static_cast<size_t>(y) * w + x) * 3;
      for (int c = 0; c < 3; ++c) o[c] = static_cast<uint8_t>((sum[c] + n / 2) / n);
    }
  }
  if (cross.shown) {
    // One pixel of the output wide, whatever the scale, so that it shows on every kind.
    const int cx =
        static_cast<int>((2LL * std::clamp(cross.x, 0, src.width - 1) + 1) * w / (2LL * src.width));
    const int cy = static_cast<int>((2LL * std::clamp(cross.y, 0, src.height - 1) + 1) * h /
                                    (2LL * src.height));
    auto invert = [&](int x, int y) {
      uint8_t* o = out.rgb.data() + (static_cast<size_t>(y) * w + x) * 3;
      // Far from what is under it: dark over light, light over dark.
      const int grey = (o[0] * 3 + o[1] * 6 + o[2]) / 10;
      const uint8_t v = grey >= 128 ? 0 : 255;
      o[0] = o[1] = o[2] = v;
    };
    for (int x = 0; x < w; ++x) invert(x, cy);
    for (int y = 0; y < h; ++y)
      if (y != cy) invert(cx, y);
  }
  return out;
}

GraphicsOverlay RenderPicture(const Picture& screen, const GraphicsAbility& ability,
                              const PicturePlace& place, const Cross& cross) {
  GraphicsOverlay o;
  o.kind = ability.kind;
  o.top = place.top;
  o.left = place.left;
  o.rows = place.rows;
  o.cols = place.cols;
  const Chafa& api = TheChafa();
  if (!api.error.empty()) return o;
  int w = 0, h = 0;
  DevicePixels(ability, place, w, h);
  const Picture px = ScalePicture(screen, w, h, cross);

  ChafaCanvasConfig* config = api.chafa_canvas_config_new();
  api.chafa_canvas_config_set_geometry(config, place.cols, place.rows);
  ChafaSymbolMap* symbols = nullptr;
  if (ability.kind == GraphicsKind::kBlocks) {
    api.chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SYMBOLS);
    api.chafa_canvas_config_set_canvas_mode(config, CanvasMode(ability.colours));
    symbols = api.chafa_symbol_map_new();
    api.chafa_symbol_map_add_by_tags(
        symbols, ability.halfBlocks ? CHAFA_SYMBOL_TAG_VHALF : CHAFA_SYMBOL_TAG_SPACE);
    api.chafa_canvas_config_set_symbol_map(config, symbols);
    // The pixels are already one a half cell: nothing to gain from searching shapes.
    api.chafa_canvas_config_set_work_factor(config, 0.1f);
  } else {
    int cw = 0, ch = 0;
    CellSize(ability, cw, ch);
    api.chafa_canvas_config_set_cell_geometry(config, cw, ch);
    api.chafa_canvas_config_set_pixel_mode(config, ability.kind == GraphicsKind::kSixel
                                                       ? CHAFA_PIXEL_MODE_SIXELS
                                                       : CHAFA_PIXEL_MODE_KITTY);
    api.chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
  }
  ChafaCanvas* canvas = api.chafa_canvas_new(config);
  // Four bytes a pixel: chafa reads three-byte rows of an odd width askew.
  std::vector<uint8_t> rgba(static_cast<size_t>(px.width) * px.height * 4, 255);
  for (size_t i = 0, n = static_cast<size_t>(px.width) * px.height; i < n; ++i)
    std::memcpy(&rgba[i * 4], &px.rgb[i * 3], 3);
  api.chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba.data(), px.width,
                                   px.height, px.width * 4);
  if (ability.kind == GraphicsKind::kBlocks) {
    o.cells.resize(static_cast<size_t>(place.rows) * place.cols);
    for (int r = 0; r < place.rows; ++r) {
      for (int c = 0; c < place.cols; ++c) {
        GraphicsOverlay::Cell& cell = o.cells[static_cast<size_t>(r) * place.cols + c];
        const gunichar g = api.chafa_canvas_get_char_at(canvas, c, r);
        gint fg = 0, bg = 0;
        // Packed RGB for direct colour; the palette index in the indexed modes.
        if (ability.colours >= (1 << 24)) {
          api.chafa_canvas_get_colors_at(canvas, c, r, &fg, &bg);
        } else {
          api.chafa_canvas_get_raw_colors_at(canvas, c, r, &fg, &bg);
        }
        cell.glyph = ability.halfBlocks && g != 0 ? static_cast<char32_t>(g) : U' ';
        cell.fg = static_cast<uint32_t>(std::max(fg, 0));
        cell.bg = static_cast<uint32_t>(std::max(bg, 0));
      }
    }
  } else {
    ChafaTermInfo* info = api.chafa_term_db_get_fallback_info(api.chafa_term_db_get_default());
    GString* bytes = api.chafa_canvas_print(canvas, info);
    o.image.assign(bytes->str, bytes->len);
    api.g_string_free(bytes, TRUE);
    api.chafa_term_info_unref(info);
  }
  api.chafa_canvas_unref(canvas);
  if (symbols) api.chafa_symbol_map_unref(symbols);
  api.chafa_canvas_config_unref(config);
  return o;
}

}  // namespace tessaly
