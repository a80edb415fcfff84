#include "editor/editor.h"

#include "console/keys.h"

namespace tessaly {

Editor::Editor(Console& con, EditorSettings settings) : con_(con), settings_(settings) {}

void Editor::RunEditor(ScriptLines& lines, std::string& ExitKey, int& ActionCode,
                       EditorState& st) {
  (void)lines;
  if (ActionCode == kEditorFirstCall || ActionCode == kEditorSetup) {
    ExitKey.clear();
    ActionCode = kEditorStep;
  } else {
    ExitKey = con_.PollKey();
  }
  if (st.insertMode == 0) st.insertMode = 1;
}

int32_t Editor::FreeStringSpace(const ScriptLines& lines) const {
  int64_t used = 0;
  for (const std::string& s : lines) used += static_cast<int64_t>(s.size());
  return static_cast<int32_t>(settings_.stringStoreSize - used);
}

}  // namespace tessaly
