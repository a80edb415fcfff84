// The Fonts menu: fonts, text fades, placed and styled text, scrolling, user input commands.
#include "shell/commands.h"
#include "shell/shell.h"

namespace tessaly {

void Commands::RunFonts(int item) {
  (void)item;
}

}  // namespace tessaly
