// The menu bar on screen row 2 and the pull-down menus that drop from it.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tessaly {

class Console;

// A two-dimensional table indexed (item, menu), both from 0: row 0 the menu titles, rows 1..N a
// menu's items from top to bottom. Reading outside the bounds gives an empty value.
template <typename T>
class MenuGrid {
 public:
  explicit MenuGrid(int lastItem = 17, int lastMenu = 7)
      : lastItem_(lastItem),
        lastMenu_(lastMenu),
        cells_(static_cast<size_t>(lastItem + 1) * (lastMenu + 1), T{}) {}
  T& operator()(int item, int menu) { return cells_[Index(item, menu)]; }
  const T& operator()(int item, int menu) const {
    static const T kEmpty{};
    if (item < 0 || item > lastItem_ || menu < 0 || menu > lastMenu_) return kEmpty;
    return cells_[Index(item, menu)];
  }
  int lastItem() const { return lastItem_; }
  int lastMenu() const { return lastMenu_; }

 private:
  size_t Index(int item, int menu) const {
    return static_cast<size_t>(item) * (lastMenu_ + 1) + menu;
  }
  int lastItem_, lastMenu_;
  std::vector<T> cells_;
};

// Menu texts: an item "-" is a separator; an empty text ends a menu.
using MenuTable = MenuGrid<std::string>;
// Nonzero marks an inactive item (shown dimmed, never highlighted or chosen). Row 0 is not read.
using MenuStatus = MenuGrid<int>;

// The ten-word colour record of the menu (also used by the progress box).
using MenuColours = std::array<int, 10>;
namespace menu_word {
constexpr int kMonitor = 0;    // monitor type code
constexpr int kBar = 1;        // bar colour
constexpr int kFrame = 2;      // borders, separators, the blank column each side of an item
constexpr int kText = 3;       // active item
constexpr int kInactive = 4;   // inactive item
constexpr int kHighlight = 5;  // highlighted item
constexpr int kMouse = 9;      // -1 mouse present, 0 absent
}  // namespace menu_word

// Column where the title of `menu` starts on the bar: 2, then two columns after each title.
int MenuTitleColumn(const MenuTable& table, int menu);
// The menu whose title zone on the bar (its title and a column each side) holds col; -1 none.
int MenuTitleAt(const MenuTable& table, int col);

// Writes the titles of menus 0..M into row 2 in barColour; the text cursor is kept.
void DrawMenuBar(Console& con, const MenuTable& table, int barColour);

// Shows the help topic of the given name; called and returned from.
using MenuHelpCallback = std::function<void(const std::string& topic)>;

// Runs the pull-down menus modally. Owns only the working state of one call.
class PullDown {
 public:
  explicit PullDown(Console& con, MenuHelpCallback help = {}) : con_(con), help_(std::move(help)) {}
  void SetHelp(MenuHelpCallback help) { help_ = std::move(help); }

  // Opens `menu` (0..M) with `item` highlighted first (1 normally; a separator or inactive item
  // is replaced by the first selectable one) and runs until the user chooses or cancels.
  // On return: menu = the menu open at the end; item = its highlighted item (0 for none);
  // MenuKey = "\r" when chosen, "\x1b" when cancelled; ActionCode 0. The bar row and the region
  // under the box are as they were, and the text cursor is hidden. F1 calls the help callback
  // with the highlighted item's text (the menu's title when none is highlighted).
  // Alt with a letter that finds an item chooses it at once: a terminal cannot report the
  // release of Alt, so the item is taken as if Alt had been let go.
  void PullDownMenu(const MenuTable& table, const MenuStatus& status, int& menu, int& item,
                    std::string& MenuKey, int& ActionCode, const MenuColours& colours);

  // Where the open menu's box stands (for tests): left border column, widest item, item count.
  int boxLeft() const { return L_; }
  int boxWidth() const { return W_; }
  int itemCount() const { return C_; }

 private:
  void OpenMenu();
  void Highlight();
  bool Selectable(int item) const;
  int FirstSelectable() const;
  int LastSelectable() const;
  int TitleZoneAt(int col) const;
  bool InItemArea(int row, int col) const;
  void RestoreScreen();
  // One look at the mouse: moves the highlight or opens another menu as the left button goes,
  // and gives back the key the mouse stands for (Enter when released on an item, Escape for
  // the right button or a release off the menu), else key as it came.
  std::string MouseStep(std::string key);
  // One key: moves the highlight or opens another menu. True when the menu ends, with end the
  // key it ends with (Enter chosen, Escape cancelled).
  bool KeyStep(std::string key, bool alt, char& end);

  Console& con_;
  MenuHelpCallback help_;
  // Working state of one call.
  const MenuTable* table_ = nullptr;
  const MenuStatus* status_ = nullptr;
  const MenuColours* colours_ = nullptr;
  int menu_ = 0, item_ = 0, prevMenu_ = 0, prevItem_ = 0;
  int L_ = 0, W_ = 0, C_ = 0;
  bool selectable_ = false;
  bool boxOpen_ = false;
  int titleHighlight_ = 15;
  // What the mouse did at the last look: a press that moved the highlight, where, which buttons.
  bool mouseAction_ = false;
  int lastRow_ = -1, lastCol_ = -1, lastButtons_ = 0;
  std::vector<uint16_t> barSave_, boxSave_;
  int boxSaveRight_ = 0;
};

}  // namespace tessaly
