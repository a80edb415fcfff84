// The menu table and the status table: the texts of the pull-down menus and which items can
// never be chosen. Constant data, in one place; the shell copies it into its tables at start-up.
#pragma once

namespace tessaly {

constexpr int kMenuCount = 7;      // File, Tools, Effects, Screen, Fonts, Sound, Mouse
constexpr int kMenuLastItem = 17;  // items 1..17 under the titles of row 0

// kMenuTexts[item][menu - 1]: row 0 the titles, rows 1..17 the items. An empty text ends a
// menu; "-" is a separator line.
extern const char* const kMenuTexts[kMenuLastItem + 1][kMenuCount];

// True for the items that are shown but can never be chosen: the whole Tools menu (its title
// included) and "Glyphex Commands" of the Fonts menu.
constexpr bool MenuItemInactive(int item, int menu) {
  return menu == 2 || (menu == 5 && item == 11);
}

// The Alt hot keys of the main loop, in the order they are tested, with the (menu, item) each
// one runs. Alt+X is tested apart, after the menu-help hint.
struct HotKey {
  int scanCode, menu, item;
};
inline constexpr HotKey kHotKeys[] = {
    {49, 1, 1},   // Alt+N New Script
    {38, 1, 2},   // Alt+L Load Script
    {33, 1, 3},   // Alt+F Save Script
    {50, 1, 4},   // Alt+M Merge Script
    {105, 1, 7},  // Alt+F2 Search Script
    {106, 1, 8},  // Alt+F3 Search/Replace
    {112, 3, 4},  // Alt+F9 Set File Type
    {31, 3, 1},   // Alt+S SHOW @
    {46, 3, 2},   // Alt+C CLR
    {30, 3, 3},   // Alt+A Animation
    {44, 5, 1},   // Alt+Z FONT Directory
    {16, 5, 6},   // Alt+Q Textfade
};
inline constexpr HotKey kSpecialFxKey = {45, 3, 8};  // Alt+X Special FX

}  // namespace tessaly
