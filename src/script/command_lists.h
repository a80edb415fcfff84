// The fixed lists the command builders offer in their list dialogs, all of them here, each entry
// exactly as the list shows it (trailing blanks included: a list draws every entry in the width
// of its first).
#pragma once
#include <string>
#include <vector>

namespace tessaly {

using EntryList = std::vector<std::string>;

// The player's fade effects, numbers 0..39. The commands take the effect number from an
// entry's first two characters.
inline constexpr int kFadeEffectCount = 40;
extern const char* const kFadeEffects[kFadeEffectCount];
// All 40 fade effects, for SHOW @.
const EntryList& FadeEffects();
// The clear effects of CLR and Textfade: fade effects 1 to 30.
const EntryList& ClearEffects();
// The 16 colours, numbered 0..15.
const EntryList& ColourEntries();
// Animation effects 1..12 and special effects 1..21, in their order.
const EntryList& AnimationEffects();
const EntryList& SpecialEffects();
// Screen menu lists.
const EntryList& ScreenModes();
const EntryList& FillStyles();
const EntryList& CountCommandEntries();
// Fonts menu lists; the user input commands are numbered 1 to 7 in this order.
const EntryList& FontStyles();
const EntryList& UserInputCommands();
// Mouse menu list.
const EntryList& MouseCursorStyles();

// Every list above, for what must cover them all (each entry has a help topic).
struct NamedEntryList {
  const char* name;
  const EntryList& entries;
};
const std::vector<NamedEntryList>& AllCommandLists();

}  // namespace tessaly
