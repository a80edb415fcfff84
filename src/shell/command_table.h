// The command table: one row a menu item, saying where the item stands (menu, item), what the
// menu shows, its Alt hot key, the function that performs it, its help topic and whether it can
// be chosen. The menu bar, the hot keys, the dispatcher and the help file's check all read it;
// a new command is one row here and one function of Commands.
#pragma once
#include <span>
#include <string>

#include "dialogs/pulldown.h"

namespace tessaly {

class Commands;
struct CommandRow;

constexpr int kMenuCount = 7;      // File, Tools, Effects, Screen, Fonts, Sound, Mouse
constexpr int kMenuLastItem = 17;  // items 1..17 under the titles of item 0

// Performs the row's command.
using CommandHandler = void (Commands::*)(const CommandRow& row);

struct CommandRow {
  int menu, item;         // menu 1..7; item 0 is the menu's title on the bar, "-" a separator line
  const char* text;       // exactly as the menu shows it, inner blanks included
  int hotKey;             // the scan:: code of its Alt hot key in the editor, 0 for none
  CommandHandler run;     // nullptr: nothing happens (titles, separators)
  const char* helpTopic;  // the topic F1 shows in the menu: its text as shown
  bool choosable = true;  // false: shown but never chosen (the Tools menu, Glyphex Commands)
};

// Every row, menu by menu, items in order.
std::span<const CommandRow> CommandTable();
// The row of (menu, item); nullptr for an empty place.
const CommandRow* FindCommand(int menu, int item);
// The row whose Alt hot key has this scan code; nullptr for none.
const CommandRow* FindHotKey(int scanCode);

// The help topic of the menu item or title shown as text (F1 in a menu); the text itself when no
// row shows it.
std::string MenuHelpTopic(const std::string& text);

// The menu's texts and status from the table (status nonzero: never chosen); element (0, 0)
// is character 240.
void FillMenuTables(MenuTable& table, MenuStatus& status);

}  // namespace tessaly
