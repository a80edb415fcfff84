// The Effects menu: pictures shown with transition effects, screen clearing, animation, the
// picture file type, timing and special effects.
#include "shell/commands.h"
#include "shell/shell.h"

namespace tessaly {

void Commands::RunEffects(int item) {
  (void)item;
  EndCommand();
}

}  // namespace tessaly
