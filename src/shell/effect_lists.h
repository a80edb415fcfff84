// The player's fade effects as the list dialogs show them: SHOW @ offers all 40, CLR and
// Textfade the clear effects 1 to 30. Each entry is exact, trailing blanks included: the
// commands take the effect number from its first two characters.
#pragma once
#include <string>
#include <vector>

namespace tessaly {

inline constexpr int kFadeEffectCount = 40;  // numbers 0..39
inline constexpr const char* kFadeEffects[kFadeEffectCount] = {
    " 0 - Instant Clear   ", " 1 - Instant No Clear", " 2 - Wipe Down       ",
    " 3 - Wipe Up         ", " 4 - Wipe Right      ", " 5 - Wipe Left       ",
    " 6 - Slide Down      ", " 7 - Slide Up        ", " 8 - Slide Right     ",
    " 9 - Slide Left      ", "10 - Diag Down Right ", "11 - Diag Down Left  ",
    "12 - Diag Up Right   ", "13 - Diag Up Left    ", "14 - Explode         ",
    "15 - Implode         ", "16 - Puzzle Pieces   ", "17 - Spiral Out      ",
    "18 - Spiral In       ", "19 - Open Horizontal ", "20 - Open Vertical   ",
    "21 - Close Horiz     ", "22 - Close Vertical  ", "23 - Drip Down       ",
    "24 - Drip Up         ", "25 - Pour Down       ", "26 - Pour Up         ",
    "27 - Weave Horiz     ", "28 - Weave Vertical  ", "29 - Horiz Blinds    ",
    "30 - Vertical Blinds ", "31 - Snake Fade      ", "32 - Fade-in 256     ",
    "33 - Fade-in 16      ", "34 - Fade-out 256    ", "35 - Fade-out 16     ",
    "36 - Fast fade-in 256", "37 - Fast fade-in 16 ", "38 - Fast Fadeout 256",
    "39 - Fast Fadeout 16 ",
};

// Fade effects first..last (numbers), in order.
inline std::vector<std::string> FadeEffectEntries(int first, int last) {
  std::vector<std::string> entries;
  for (int n = first; n <= last && n < kFadeEffectCount; ++n) entries.push_back(kFadeEffects[n]);
  return entries;
}

// The clear effects of CLR and Textfade: fade effects 1 to 30.
inline std::vector<std::string> ClearEffectEntries() {
  return FadeEffectEntries(1, 30);
}

}  // namespace tessaly
