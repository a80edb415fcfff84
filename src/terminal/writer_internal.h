// What the writer's own files share (and nothing else includes): the row comparisons and the
// few constants. In an unnamed namespace, as when the writer was one file, so that each file
// has its own copy to inline.
#pragma once
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tessaly {
namespace {

constexpr int kMaxShift = 16;

#if defined(__SSE2__)
// A bit per byte of the 32 at x and y: set where the element it belongs to is the same.
template <typename T>
uint32_t SameLanes(const T* x, const T* y) {
  const __m128i* px = reinterpret_cast<const __m128i*>(x);
  const __m128i* py = reinterpret_cast<const __m128i*>(y);
  const __m128i a0 = _mm_loadu_si128(px), a1 = _mm_loadu_si128(px + 1);
  const __m128i b0 = _mm_loadu_si128(py), b1 = _mm_loadu_si128(py + 1);
  __m128i e0, e1;
  if constexpr (sizeof(T) == 4) {
    e0 = _mm_cmpeq_epi32(a0, b0);
    e1 = _mm_cmpeq_epi32(a1, b1);
  } else {
    static_assert(sizeof(T) == 2);
    e0 = _mm_cmpeq_epi16(a0, b0);
    e1 = _mm_cmpeq_epi16(a1, b1);
  }
  return static_cast<uint32_t>(_mm_movemask_epi8(e0)) |
         (static_cast<uint32_t>(_mm_movemask_epi8(e1)) << 16);
}
#endif

// The first index in [from, to) where x and y differ, or to; the last one, or from - 1. Most of
// a row usually matches: 32 bytes are compared at once, and a mask of the lanes that match says
// where the first (or last) that does not is.
template <typename T>
int FirstDifference(const T* x, const T* y, int from, int to) {
  int i = from;
#if defined(__SSE2__)
  constexpr int kLanes = 32 / sizeof(T);
  for (; i + kLanes <= to; i += kLanes) {
    const uint32_t same = SameLanes<T>(x + i, y + i);
    if (same != 0xFFFFFFFF) return i + __builtin_ctz(~same) / static_cast<int>(sizeof(T));
  }
#endif
  while (i < to && x[i] == y[i]) ++i;
  return i;
}

template <typename T>
int LastDifference(const T* x, const T* y, int from, int to) {
  int i = to;
#if defined(__SSE2__)
  constexpr int kLanes = 32 / sizeof(T);
  for (; i - kLanes >= from; i -= kLanes) {
    const uint32_t same = SameLanes<T>(x + i - kLanes, y + i - kLanes);
    if (same != 0xFFFFFFFF)
      return i - kLanes + (31 - __builtin_clz(~same)) / static_cast<int>(sizeof(T));
  }
#endif
  while (i > from && x[i - 1] == y[i - 1]) --i;
  return i - 1;
}

// DECSET/DECRST 69: left/right margin mode; DECSLRM sets the margins while it is on.
constexpr char kMarginModeOn[] = "\033[?69h";
constexpr char kMarginModeOff[] = "\033[?69l";

}  // namespace
}  // namespace tessaly
