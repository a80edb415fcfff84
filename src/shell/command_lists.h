// The fixed lists the command builders offer in their list dialogs, each entry exactly as the
// list shows it (trailing blanks included: a list draws every entry in the width of its first).
#pragma once
#include <string>
#include <vector>

namespace tessaly {

using EntryList = std::vector<std::string>;

// The fade and clear effects are in effect_lists.h.
// The 16 colours, numbered 0..15.
const EntryList& ColourEntries();
// Animation effects 1..12 and special effects 1..21, in their order.
const EntryList& AnimationEffects();
const EntryList& SpecialEffects();
// Screen menu lists.
const EntryList& ScreenModes();
const EntryList& FillStyles();
const EntryList& CountCommandEntries();

// s without its trailing blanks.
std::string TrimRight(const std::string& s);

}  // namespace tessaly
