#include "shell/commands.h"

#include "shell/shell.h"

namespace tessaly {

void Commands::Run(int menu, int item) {
  (void)menu;
  (void)item;
  (void)shell_;
}

}  // namespace tessaly
