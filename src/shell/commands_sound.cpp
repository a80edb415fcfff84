// The Sound and Mouse menus: sound and music files, the sound card, the show's mouse pointer.
#include "shell/commands.h"
#include "shell/shell.h"

namespace tessaly {

void Commands::RunSound(int item) {
  (void)item;
}

void Commands::RunMouse(int item) {
  (void)item;
}

}  // namespace tessaly
