#include "script/command_lists.h"

namespace tessaly {

const char* const kFadeEffects[kFadeEffectCount] = {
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

const EntryList& FadeEffects() {
  static const EntryList kList(kFadeEffects, kFadeEffects + kFadeEffectCount);
  return kList;
}

const EntryList& ClearEffects() {
  static const EntryList kList(kFadeEffects + 1, kFadeEffects + 31);
  return kList;
}

const EntryList& ColourEntries() {
  static const EntryList kList = {
      " 0 - Black         ", " 1 - Blue          ", " 2 - Green         ", " 3 - Cyan           ",
      " 4 - Red           ", " 5 - Magenta       ", " 6 - Brown         ", " 7 - Gray           ",
      " 8 - Dark Gray     ", " 9 - Bright Blue   ", "10 - Bright Green  ", "11 - Bright Cyan   ",
      "12 - Bright Red    ", "13 - Bright Magenta", "14 - Yellow        ", "15 - Bright White  ",
  };
  return kList;
}

const EntryList& AnimationEffects() {
  static const EntryList kList = {
      "Set Animate1 ", "Set Animate2 ", "End Set      ", "Put @        ",
      "Animate1     ", "Animate2     ", "PFloat       ", "TFloat       ",
      "Kill Animate ", "KeyColor     ", "Do Loop      ", "Loop         ",
  };
  return kList;
}

const EntryList& SpecialEffects() {
  static const EntryList kList = {
      "EscKey On  ", "EscKey Off ", "Shake      ", "Flash      ", "Paint      ", "Kalid      ",
      "Pattern    ", "Crwlat     ", "Crawl      ", "Type @     ", "SType @    ", "$Type @    ",
      "Logo At    ", "Logo ,     ", "Logo1 ,    ", "Logo2 ,    ", "Explode @  ", "Scale @    ",
      "Date @     ", "Time1 @    ", "Time2 @    ",
  };
  return kList;
}

const EntryList& ScreenModes() {
  static const EntryList kList = {
      "Auto    ", "VGA16   ", "VGA320  ", "VGA640  ", "VGA400  ", "VGA800  ", "VGA816  ",
      "VGA1024 ", "EGA16   ", "CGA2    ", "CGA4    ", "VGABW   ", "EGABW   ",
  };
  return kList;
}

const EntryList& FillStyles() {
  static const EntryList kList = {
      "Solid    ", "Brick    ", "Diagonal ", "Link     ", "Square   ", "Bigdot   ", "Smalldot ",
  };
  return kList;
}

const EntryList& CountCommandEntries() {
  static const EntryList kList = {
      "TCount        ", "FCount        ", "ReSet         ",
      "CPrint TCount ", "CPrint FCount ", "CPrint Score  ",
  };
  return kList;
}

const EntryList& FontStyles() {
  static const EntryList kList = {"Overlay   ", "Bold      ", "Underline ", "Normal    "};
  return kList;
}

const EntryList& UserInputCommands() {
  static const EntryList kList = {
      "Get @ $   ", "$Print @  ", "$SPrint @ ", "$Size     ",
      "Read      ", "Save $    ", "$ =       ",
  };
  return kList;
}

const EntryList& MouseCursorStyles() {
  static const EntryList kList = {
      "Arrow  ", "Check  ", "Plus   ", "Box    ", "RHand  ",
      "SHand  ", "UpHand ", "QMark  ", "Hour   ",
  };
  return kList;
}

const std::vector<NamedEntryList>& AllCommandLists() {
  static const std::vector<NamedEntryList> kLists = {
      {"fade effects", FadeEffects()},
      {"clear effects", ClearEffects()},
      {"colours", ColourEntries()},
      {"animation effects", AnimationEffects()},
      {"special effects", SpecialEffects()},
      {"screen modes", ScreenModes()},
      {"fill styles", FillStyles()},
      {"count commands", CountCommandEntries()},
      {"font styles", FontStyles()},
      {"user input commands", UserInputCommands()},
      {"mouse cursor styles", MouseCursorStyles()},
  };
  return kLists;
}

}  // namespace tessaly
