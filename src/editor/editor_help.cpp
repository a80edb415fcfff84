// The editor's own help window; it opens once the string services with its text are in.
#include "editor/editor.h"

namespace tessaly {

void Editor::HelpWindow() {}

}  // namespace tessaly
