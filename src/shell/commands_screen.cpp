// The Screen menu: screen mode, colours and palettes, drawing, tiling, labels and jumps, counters.
#include "shell/commands.h"
#include "shell/shell.h"

namespace tessaly {

void Commands::RunScreen(int item) {
  (void)item;
  EndCommand();
}

}  // namespace tessaly
