#include "dialogs/pulldown.h"

#include "console/console.h"

namespace tessaly {

int MenuTitleColumn(const MenuTable& table, int menu) {
  int col = 2;
  for (int m = 0; m < menu; ++m) col += static_cast<int>(table(0, m).size()) + 2;
  return col;
}

void DrawMenuBar(Console&, const MenuTable&, int) {}

void PullDown::PullDownMenu(const MenuTable&, const MenuStatus&, int&, int& item,
                            std::string& MenuKey, int& ActionCode, const MenuColours&) {
  item = 0;
  MenuKey = "\x1b";
  ActionCode = 0;
}

}  // namespace tessaly
