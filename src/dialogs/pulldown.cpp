#include "dialogs/pulldown.h"

#include <algorithm>

#include "console/console.h"
#include "console/keys.h"
#include "console/strings.h"

namespace tessaly {
namespace {

constexpr int kBarRow = 2;
constexpr int kShadowAttr = 8;
// The keys that Alt with a scan code stands for (scan code s, or s - 119 for the digit row).
constexpr char kAltLetters[] = "1234567890     QWERTYUIOP    ASDFGHJKL     ZXCVBNM";

int Len(const std::string& s) {
  return static_cast<int>(s.size());
}

}  // namespace

// Columns count from 1. With the titles "File" and "Edit", menu 1 starts at 2 + 4 + 2 = 8.
int MenuTitleColumn(const MenuTable& table, int menu) {
  int col = 2;
  for (int m = 0; m < menu; ++m) col += Len(table(0, m)) + 2;
  return col;
}

void DrawMenuBar(Console& con, const MenuTable& table, int barColour) {
  std::string line(80, ' ');
  for (int m = 0; m <= table.lastMenu(); ++m) {
    const int start = MenuTitleColumn(table, m);
    const std::string& title = table(0, m);
    // Screen columns count from 1 and the string from 0, hence the - 1. A title running past
    // column 80 is cut there.
    for (int i = 0; i < Len(title) && start + i <= 80; ++i) line[start + i - 1] = title[i];
  }
  const int row = con.CursorRow(), col = con.CursorCol();
  con.Locate(kBarRow, 1);
  con.PrintHere(line, barColour);
  con.Locate(row, col);
}

// ---------------------------------------------------------------- helpers

bool PullDown::Selectable(int item) const {
  // Item 0 stands for no item, so it fails here like a number past the menu's end.
  if (item < 1 || item > C_) return false;
  return (*table_)(item, menu_) != "-" && (*status_)(item, menu_) == 0;
}

int PullDown::FirstSelectable() const {
  for (int i = 1; i <= C_; ++i)
    if (Selectable(i)) return i;
  return 0;
}

int PullDown::LastSelectable() const {
  for (int i = C_; i >= 1; --i)
    if (Selectable(i)) return i;
  return 0;
}

// Neighbouring zones touch without a gap: "File" at column 2 owns columns 1 to 6, and the next
// title, at 8, begins its zone at 7.
int MenuTitleAt(const MenuTable& table, int col) {
  for (int m = 0; m <= table.lastMenu(); ++m) {
    const int s = MenuTitleColumn(table, m);
    if (col >= s - 1 && col <= s + Len(table(0, m))) return m;
  }
  return -1;
}

int PullDown::TitleZoneAt(int col) const {
  return MenuTitleAt(*table_, col);
}

// The top border is on row 3, so item i stands on row i + 3.
bool PullDown::InItemArea(int row, int col) const {
  return boxOpen_ && row >= 4 && row <= C_ + 3 && col >= L_ + 1 && col <= L_ + W_ + 1;
}

// ---------------------------------------------------------------- drawing

void PullDown::OpenMenu() {
  const MenuColours& w = *colours_;
  // The old box must go while L_, C_ and boxSaveRight_ still describe it; they are recomputed
  // below for the new menu.
  if (boxOpen_) {
    con_.RestoreRect(3, L_, C_ + 5, boxSaveRight_, boxSave_);
    boxOpen_ = false;
  }
  // Unhighlight the previous menu's title zone (where its title stands on the bar, also when
  // the right edge moved its box).
  {
    const int s = MenuTitleColumn(*table_, prevMenu_);
    con_.PaintRect(kBarRow, std::max(1, s - 1), kBarRow,
                   std::min(80, s + Len((*table_)(0, prevMenu_))), w[menu_word::kBar]);
  }
  const int s = MenuTitleColumn(*table_, menu_);
  L_ = s - 1;
  // Painted after the old zone is reset: on the first opening prevMenu_ equals menu_, and the
  // highlight has to win.
  con_.PaintRect(kBarRow, std::max(1, L_), kBarRow, std::min(80, s + Len((*table_)(0, menu_))),
                 titleHighlight_);

  // The menu's items: rows 1 up to the first empty text.
  C_ = 0;
  W_ = 0;
  while (C_ < table_->lastItem() && !(*table_)(C_ + 1, menu_).empty()) {
    ++C_;
    W_ = std::max(W_, Len((*table_)(C_, menu_)));
  }
  if (!Selectable(item_)) item_ = 0;
  selectable_ = FirstSelectable() != 0;
  if (item_ == 0 && selectable_) {
    item_ = FirstSelectable();
    prevItem_ = item_;
  }
  // The right border stands at L_ + W_ + 3 and may not pass column 80. With L_ = 70 and W_ = 20 it
  // would fall on 93, so L_ becomes 57 and the border lands on 80.
  if (L_ + W_ + 3 >= 80) L_ = 77 - W_;
  // A menu without items gets no box. boxOpen_ stays false, so no mouse hit or restore is tried
  // for it.
  if (W_ == 0) return;

  // The saved area takes in the shadow: the row below the bottom border and up to two columns
  // right of the box.
  boxSaveRight_ = std::min(80, L_ + W_ + 5);
  con_.SaveRect(3, L_, C_ + 5, boxSaveRight_, boxSave_);
  boxOpen_ = true;
  const int kind = w[menu_word::kMonitor] > 0 ? -w[menu_word::kMonitor] : 3;
  const int frame = w[menu_word::kFrame];
  con_.HideMouse();
  con_.PrintDirect(std::string(1, '\xD5') + std::string(W_ + 2, '\xCD') + '\xB8', frame, kind, 3,
                   L_);
  for (int i = 1; i <= C_; ++i) {
    const std::string& t = (*table_)(i, menu_);
    if (t == "-") {
      con_.PrintDirect(std::string(1, '\xC3') + std::string(W_ + 2, '\xC4') + '\xB4', frame, kind,
                       i + 3, L_);
      continue;
    }
    con_.PrintDirect(std::string("\xB3 ") + std::string(W_, ' ') + " \xB3", frame, kind, i + 3, L_);
    std::string text = t;
    text.resize(W_, ' ');
    const int attr = (*status_)(i, menu_) ? w[menu_word::kInactive] : w[menu_word::kText];
    con_.PrintDirect(text, attr, kind, i + 3, L_ + 2);
  }
  con_.PrintDirect(std::string(1, '\xC0') + std::string(W_ + 2, '\xC4') + '\xD9', frame, kind,
                   C_ + 4, L_);
  con_.ShowMouse();
  // The right-hand shadow needs two free columns, so a box whose border is on column 79 or 80 goes
  // without it.
  if (L_ + W_ + 4 < 80) con_.PaintRect(4, L_ + W_ + 4, C_ + 5, L_ + W_ + 5, kShadowAttr);
  con_.PaintRect(C_ + 5, L_ + 2, C_ + 5, L_ + W_ + 3, kShadowAttr);
}

void PullDown::Highlight() {
  if (!boxOpen_ || !selectable_) return;
  const MenuColours& w = *colours_;
  // The old item is reset before the new one is painted, so if both are the same item it ends up
  // highlighted.
  if (prevItem_ > 0 && prevItem_ <= C_) {
    con_.PaintRect(prevItem_ + 3, L_ + 1, prevItem_ + 3, L_ + W_ + 2, w[menu_word::kText]);
  }
  if (item_ > 0 && item_ <= C_) {
    con_.PaintRect(item_ + 3, L_ + 1, item_ + 3, L_ + W_ + 2, w[menu_word::kHighlight]);
  }
}

// OpenMenu has already put back the boxes of menus left earlier, so only the bar row and the
// present box remain to be restored.
void PullDown::RestoreScreen() {
  con_.RestoreRect(kBarRow, 1, kBarRow, 80, barSave_);
  if (boxOpen_) con_.RestoreRect(3, L_, C_ + 5, boxSaveRight_, boxSave_);
  boxOpen_ = false;
  barSave_.clear();
  boxSave_.clear();
}

// ---------------------------------------------------------------- the menu

std::string PullDown::MouseStep(std::string key) {
  constexpr int D = 8;  // cell height in mouse pixels
  // One look at the mouse per pass: the console hands over every change in turn, so a new
  // press of the left button shows as the left button held now and not at the last look.
  int buttons = 0, x = 0, y = 0;
  con_.MouseState(x, y, buttons);
  const int count = (buttons & 1) && !(lastButtons_ & 1) ? 1 : 0;
  lastButtons_ = buttons;
  const int row = y / D + 1, col = x / Console::kCellWidth + 1;
  if (buttons == 1 && (count != 0 || row != lastRow_ || col != lastCol_)) {
    if (InItemArea(row, col)) {
      const int candidate = row - 3;
      if (Selectable(candidate)) {
        item_ = candidate;
        mouseAction_ = true;
      } else {
        item_ = prevItem_;
      }
    } else if (row == kBarRow) {
      const int m = TitleZoneAt(col);
      item_ = 0;
      if (m >= 0 && m != menu_) {
        prevMenu_ = menu_;
        menu_ = m;
        OpenMenu();
        item_ = prevItem_ = 0;
      }
      mouseAction_ = true;
    } else {
      item_ = 0;
      mouseAction_ = true;
    }
    Highlight();
  } else if (buttons & 2) {
    key = std::string(1, static_cast<char>(kEscape));
    lastButtons_ = con_.WaitButtonsUp(2);
  }
  if (buttons == 0 && mouseAction_) {
    mouseAction_ = false;
    if (InItemArea(row, col)) {
      if (item_ != 0) key = std::string(1, static_cast<char>(kEnter));
    } else if (row == kBarRow) {
      if (!selectable_) {
        key = std::string(1, static_cast<char>(kEnter));
      } else {
        item_ = FirstSelectable();
        Highlight();
      }
    } else {
      key = std::string(1, static_cast<char>(kEscape));
    }
  }
  lastRow_ = row;
  lastCol_ = col;
  return key;
}

bool PullDown::KeyStep(std::string key, bool alt, char& end) {
  // Alt with a letter or digit acts as the plain upper-case letter or digit.
  bool altLetter = false;
  if (key.size() == 2 && key[0] == '\0' && alt) {
    // Scan code 30 picks kAltLetters[29], "A"; 120 becomes 1 and picks "1". A code outside the
    // table or on one of its blanks gives an empty key, which neither branch below takes.
    int s = static_cast<unsigned char>(key[1]);
    if (s >= 120) s -= 119;
    key = (s >= 1 && s <= 50) ? std::string(1, kAltLetters[s - 1]) : std::string();
    if (key == " ") key.clear();
    altLetter = !key.empty();
  }

  if (key.size() == 1) {
    const char c = key[0];
    if (c == kEnter || c == kEscape) {
      end = c;
      return true;
    }
    if (c != '-' && boxOpen_ && selectable_) {
      // Only the key is upper-cased, so an item is found by its letter only if its text begins
      // with the capital.
      const char want = UpperAscii(c);
      auto matches = [&](int i) {
        const std::string& t = (*table_)(i, menu_);
        return Selectable(i) && !t.empty() && t[0] == want;
      };
      int found = 0;
      // The search starts below the highlighted item and then wraps to the top, so repeating a
      // letter steps through its items: with matches at 2 and 5, it goes from 2 to 5 and from 5
      // back to 2.
      for (int i = (item_ >= C_ ? 1 : item_ + 1); i <= C_ && !found; ++i)
        if (matches(i)) found = i;
      for (int i = 1; i <= C_ && !found; ++i)
        if (matches(i)) found = i;
      if (found) item_ = found;
      Highlight();
      // A terminal never reports the release of Alt: an item found with Alt is chosen now.
      if (found && altLetter) {
        end = kEnter;
        return true;
      }
    }
  } else if (key.size() == 2 && key[0] == '\0') {
    const int M = table_->lastMenu();
    switch (static_cast<unsigned char>(key[1])) {
      case scan::F1:
        if (help_) help_(item_ > 0 ? (*table_)(item_, menu_) : (*table_)(0, menu_));
        break;
      case scan::Up:
        if (selectable_) {
          int i = item_;
          // selectable_ guarantees at least one item to stop at; without that check this loop
          // would never end. From item 0, Up begins at the last item and Down at the first.
          do {
            i = i <= 1 ? C_ : i - 1;
          } while (!Selectable(i));
          item_ = i;
        }
        break;
      case scan::Down:
        if (selectable_) {
          int i = item_;
          do {
            i = i >= C_ ? 1 : i + 1;
          } while (!Selectable(i));
          item_ = i;
        }
        break;
      case scan::Home:
        if (selectable_) item_ = FirstSelectable();
        break;
      case scan::End:
        if (selectable_) item_ = LastSelectable();
        break;
      case scan::Left:
      case scan::Right:
        prevMenu_ = menu_;
        if (static_cast<unsigned char>(key[1]) == scan::Left) {
          menu_ = menu_ == 0 ? M : menu_ - 1;
        } else {
          menu_ = menu_ == M ? 0 : menu_ + 1;
        }
        // Cleared first so that OpenMenu chooses the new menu's first selectable item instead of
        // keeping the old number.
        item_ = prevItem_ = 0;
        OpenMenu();
        break;
      default: break;
    }
    Highlight();
  }
  return false;
}

void PullDown::PullDownMenu(const MenuTable& table, const MenuStatus& status, int& menu, int& item,
                            std::string& MenuKey, int& ActionCode, const MenuColours& colours) {
  // These point at the caller's arguments and are good only during this call.
  table_ = &table;
  status_ = &status;
  colours_ = &colours;
  menu_ = std::clamp(menu, 0, table.lastMenu());
  item_ = item;
  prevMenu_ = menu_;
  prevItem_ = 0;
  boxOpen_ = false;
  W_ = C_ = 0;
  mouseAction_ = false;
  lastRow_ = lastCol_ = -1;
  lastButtons_ = 0;

  con_.Locate(Console::kKeep, Console::kKeep, 0);
  // Saved before the bar is drawn, so that RestoreScreen brings back what the caller had on this
  // row.
  con_.SaveRect(kBarRow, 1, kBarRow, 80, barSave_);
  DrawMenuBar(con_, table, colours[menu_word::kBar]);
  int mode, page, pageSize, rows, columns;
  con_.VideoState(mode, page, pageSize, rows, columns);
  if (rows <= 0) rows = 25;
  con_.MouseLimits(1, 1, rows, 80);
  // The bar's background becomes the title's foreground, brightened, on black: 112 / 16 + 8 = 15.
  titleHighlight_ = (colours[menu_word::kBar] / 16 + 8) & 0xFF;
  OpenMenu();
  prevItem_ = item_;
  prevMenu_ = menu_;
  Highlight();

  const bool mouse = colours[menu_word::kMouse] != 0;
  for (;;) {
    std::string key = con_.PollKey();
    const bool alt = !key.empty() && con_.AltKeyDown() != 0;
    if (mouse) key = MouseStep(std::move(key));
    char end = 0;
    if (KeyStep(std::move(key), alt, end)) {
      RestoreScreen();
      menu = menu_;
      item = item_;
      MenuKey = std::string(1, end);
      ActionCode = 0;
      return;
    }
    prevItem_ = item_;
    prevMenu_ = menu_;
  }
}

}  // namespace tessaly
