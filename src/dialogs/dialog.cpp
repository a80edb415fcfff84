#include "dialogs/dialog.h"

namespace tessaly {

void DialogEngine::RunDialog(int& choice, StringArray&, StringArray&, StringArray&, int,
                             int& frameCode, int, int& ActionCode) {
  frameCode %= 10;
  choice = -1;
  ActionCode = ActionCode == 5 ? 0 : 4;
}

}  // namespace tessaly
