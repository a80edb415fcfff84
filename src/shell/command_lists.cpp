#include "shell/command_lists.h"

namespace tessaly {

// Position and printed number agree from 0 to 15. Adding 8 to one of the first eight gives its
// brighter partner: 4 is Red and 12 is Bright Red.
const EntryList& ColourEntries() {
  static const EntryList kList = {
      " 0 - Black         ", " 1 - Blue          ", " 2 - Green         ", " 3 - Cyan           ",
      " 4 - Red           ", " 5 - Magenta       ", " 6 - Brown         ", " 7 - Gray           ",
      " 8 - Dark Gray     ", " 9 - Bright Blue   ", "10 - Bright Green  ", "11 - Bright Cyan   ",
      "12 - Bright Red    ", "13 - Bright Magenta", "14 - Yellow        ", "15 - Bright White  ",
  };
  return kList;
}

// These labels carry no number, so inserting one in the middle silently shifts the position of
// those after it.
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

std::string TrimRight(const std::string& s) {
  size_t end = s.size();
  while (end > 0 && (s[end - 1] == ' ' || s[end - 1] == '\0')) --end;
  return s.substr(0, end);
}

}  // namespace tessaly
