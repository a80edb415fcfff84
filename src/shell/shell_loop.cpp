// The main loop and the keys the shell takes from the editor.
#include <optional>

#include "console/keys.h"
#include "controls/colour_chart.h"
#include "script/checker.h"
#include "shell/shell.h"
#include "shell/shell_rows.h"

namespace tessaly {

using namespace shell_rows;

// ---------------------------------------------------------------- the main loop

void Shell::MainLoop() {
  ShellState& s = state_;
  if (quitAtStart_) {
    con_.SetColour(7, 0);
    con_.ClearScreen();
    s.quit = true;
    return;
  }
  for (;;) {
    // After a command (the editor is to set up again) every line and file is looked at again;
    // after a key only the lines it changed.
    // The first rounds draw and show the screen; the first check comes after, so that a start
    // is as quick to show the script as before.
    if (startRounds_ < kRoundsBeforeFirstCheck) {
      ++startRounds_;
    } else {
      FollowFindings(s.ActionCode != kEditorStep || !checker_->Checked());
    }
    editor_->RunEditor(s.ScriptLines, s.ExitKey, s.ActionCode, s.EditorState);
    if (!s.ExitKey.empty()) NoteKeyForJournal(s.ExitKey);
    if (std::string note = editor_->TakeNote(); !note.empty()) ShowStatusMessage(note);
    // A click on a title of the menu bar opens that menu, as its function key does.
    int clickRow = 0, clickCol = 0;
    if (editor_->TakeOutsideClick(clickRow, clickCol) && clickRow == kMenuBarRow) {
      if (const int menu = MenuTitleAt(s.MenuTable, clickCol); menu >= 0) {
        s.currentMenu = menu;
        OpenPullDown(true);
        if (s.ActionCode == 0) s.ActionCode = 2;
        DrawMenuBarNow();
        DrawTitleLines();
        continue;
      }
    }
    UndoKey(s.ExitKey);
    PreviewKey(s.ExitKey);
    // A paste or a wheel step is the editor's alone.
    if (s.ExitKey.size() == 2 && !IsInputOnlyKey(s.ExitKey)) {
      do {
        HandleExtendedKey();
      } while (s.RedoKey == 1 && ((s.RedoKey = 0), true));
      // Nothing may hand the editor a code it does not know (a menu closed on an item without a
      // command leaves the menu's 0).
      if (s.ActionCode == 0) s.ActionCode = 2;
      DrawMenuBarNow();
      DrawTitleLines();
    }
    if (s.ExitKey == ExtKey(scan::AltF1)) {
      if (!ConfirmDropChanges()) {
        // Back to the editor, with whatever a failed save said on row 25.
        s.ExitKey.clear();
        s.ActionCode = 2;
        continue;
      }
      con_.SetColour(7, 0);
      con_.ClearScreen();
      s.quit = true;
      return;
    }
  }
}

void Shell::HandleExtendedKey() {
  ShellState& s = state_;
  if (s.ExitKey == ExtKey(scan::F2)) F2Handler();
  if (s.ExitKey == ExtKey(scan::F10) && ConfirmRunWithErrors()) F10Handler();
  if (s.ExitKey == ExtKey(scan::F11)) GoToFinding(true);
  if (s.ExitKey == ExtKey(scan::ShiftF11)) GoToFinding(false);
  if (s.ExitKey == ExtKey(scan::F12)) GoToLabel();
  const CommandRow* hot = s.ExitKey.size() == 2 && s.ExitKey[0] == '\0'
                              ? FindHotKey(static_cast<unsigned char>(s.ExitKey[1]))
                              : nullptr;
  const auto runHotKey = [&] {
    s.currentMenu = hot->menu;
    s.currentItem = hot->item;
    RunMenuCommand(hot->menu, hot->item);
  };
  // Alt+X alone is tested after the menu-help hint is drawn. The hint is drawn only where
  // something can show it before the main loop draws row 1 again: a command run after it, a
  // menu, or the next round of a key a command handed back.
  if (hot != nullptr && hot->hotKey != scan::AltX) runHotKey();
  bool hinted = false;
  const auto hint = [&] {
    if (!hinted) con_.PrintAt("F1= Menu Help  ", kTitleRow, 64, kLightGreen);
    hinted = true;
  };
  if (hot != nullptr && hot->hotKey == scan::AltX) {
    hint();
    runHotKey();
  }
  const int scanCode =
      s.ExitKey.size() == 2 && s.ExitKey[0] == '\0' ? static_cast<unsigned char>(s.ExitKey[1]) : 0;
  if (scanCode > scan::F2 && scanCode < scan::F10) {
    hint();
    s.currentMenu = scanCode - 60;
    OpenPullDown();
  }
  if (s.RedoKey == 1) hint();
}

void Shell::OpenPullDown(bool byMouse) {
  ShellState& s = state_;
  s.ActionCode = 0;
  s.currentItem = 1;
  // Opened by a click, the pointer stays where the user holds it.
  if (!byMouse) con_.SetMousePos(8, 8);
  con_.ShowMouse();
  RunPullDownMenu();
  if (s.MenuKey == CharKey(kEscape)) {
    con_.HideMouse();
    s.ActionCode = 2;
    return;
  }
  RunMenuCommand(s.currentMenu, s.currentItem);
}

void Shell::F2Handler() {
  ShellState& s = state_;
  con_.Locate(5, 18, 0);
  int status = 0;
  ColourChart(con_, s.ChartColour, 14, status);
  if (status != kChartCancelled) s.EditorState.textColour = static_cast<int16_t>(s.ChartColour);
  s.PictureMask = LastChars(s.PictureMask, 5);
  WriteConfig();
  s.ActionCode = 2;
}

bool Shell::UndoKey(const std::string& key) {
  const bool undo = key == CharKey(kCtrlZ) || key == ExtKey(scan::AltBackspace);
  const bool redo = key == CharKey(kCtrlR);
  // After Ctrl-P the key is typed into the text instead.
  if ((!undo && !redo) || editor_->LiteralNext()) return false;
  ShellState& s = state_;
  std::string name = s.ScriptPath;
  std::optional<bool> unchanged;
  const bool done = undo ? history_.Undo(s.ScriptLines, s.EditorState, name, &unchanged)
                         : history_.Redo(s.ScriptLines, s.EditorState, name, &unchanged);
  if (!done) {
    con_.Bell();
    return true;
  }
  if (unchanged.has_value()) {
    // New Script undone or redone: the script it brings back is as unsaved as it was then.
    s.ScriptPath = name;
    if (*unchanged) {
      cleanLines_ = s.ScriptLines;
    } else {
      cleanLines_ = LinesSnapshot::Empty(kScriptLastLine + 1);
    }
    DrawTitleLines();
  }
  // The editor sets up again: the window shows the restored cursor, redrawn whole.
  s.ActionCode = 2;
  return true;
}

}  // namespace tessaly
