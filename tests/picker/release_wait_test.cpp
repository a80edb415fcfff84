// Every wait for a mouse button's release keeps reading the input, and a key typed meanwhile ends
// it as the release would. A release lost outside the window, then more keys than the input is
// read ahead, used to leave such a wait looking at a mouse that never changed again: at 100 % CPU
// on a terminal, for ever (the headless console says so with InputSpinning).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "console/headless.h"
#include "console/keys.h"
#include "controls/colour_chart.h"
#include "dialogs/dialog.h"
#include "dialogs/pulldown.h"
#include "picker/controls.h"
#include "shell/command_table.h"

namespace tessaly {
namespace {

// More keys than the console reads ahead of the program. Each case presses a button and never
// lets it go; the keys come a moment later, when the control is waiting for the release.
constexpr int kFlood = 3 * static_cast<int>(Console::kReadAhead);

// What a case gives back: a short account of how the control ended.
using Case = std::function<std::string(HeadlessConsole&)>;

// Runs c with the mouse on; its account, or why there is none.
std::string RunAlone(const Case& c) {
  try {
    HeadlessConsole h;
    int present;
    h.con.InitMouse(present);
    return c(h);
  } catch (const InputExhausted&) {
    return "waited past the input";
  } catch (const InputSpinning&) {
    return "never ended";
  }
}

void Flood(HeadlessConsole& h, const std::string& key) {
  for (int i = 0; i < kFlood; ++i) h.io.Key(key);
}

TEST(ReleaseWait, AKeyEndsEveryWaitForARelease) {
  struct Row {
    const char* name;
    Case run;
    const char* expected;
  };
  const Row rows[] = {
      {"a wait for a key or a click",
       [](HeadlessConsole& h) {
         // Held before the wait starts, never let go; the keys come after a moment.
         h.io.Press(5, 5).Wait(2);
         Flood(h, "q");
         int row = 0, col = 0;
         const int first = h.con.WaitKeyOrClick(row, col);
         return std::to_string(first) + " then " + h.con.PollKey();
       },
       "113 then q"},
      {"a message box's button held",
       [](HeadlessConsole& h) {
         PickerControls pc(h.con);
         h.con.Locate(10, 1);
         h.io.Wait(50).Press(13, 45).Wait(2);  // on Cancel: ▐ Cancel ▌ from column 40
         Flood(h, "o");
         const int answer = pc.MessageBox("Replace the file?", "Ok", "Cancel");
         return "button " + std::to_string(answer) + ", key " + h.con.PollKey() + " kept";
       },
       "button 2, key o kept"},
      {"a message box's right button held",
       [](HeadlessConsole& h) {
         PickerControls pc(h.con);
         h.con.Locate(10, 1);
         h.io.Wait(50).Press(1, 1, 2).Wait(2);
         Flood(h, "o");
         return "button " + std::to_string(pc.MessageBox("Replace the file?", "Ok", "Cancel"));
       },
       "button 0"},
      {"a colour chart's cell held",
       [](HeadlessConsole& h) {
         h.con.Locate(5, 18);
         h.io.Press(6, 23).Wait(2);  // value 16
         Flood(h, "z");
         int colour = 11, status = 0;
         ColourChartMouse(h.con, colour, 14, status);
         return "colour " + std::to_string(colour) + ", key " + h.con.PollKey() + " kept";
       },
       "colour 16, key z kept"},
      {"a menu's right button held",
       [](HeadlessConsole& h) {
         MenuTable t;
         MenuStatus s;
         FillMenuTables(t, s);
         const MenuColours colours = {7, 112, 112, 112, 120, 14, 0, 0, 0, -1};
         PullDown p(h.con);
         h.io.Wait(2).Press(10, 40, 2).Wait(2);
         Flood(h, "x");
         int menu = 1, item = 1, action = 0;
         std::string key;
         p.PullDownMenu(t, s, menu, item, key, action, colours);
         return "menu key " + std::to_string(KeyCodeOf(key));
       },
       "menu key 27"},
      {"a file list's right button held",
       [](HeadlessConsole& h) {
         PickerControls pc(h.con);
         StringArray entries(4, std::string(12, ' '));
         entries[1] = "a.spt       ";
         entries[2] = "b.spt       ";
         entries[3] = "c.spt       ";
         h.con.Locate(5, 7);
         h.io.Press(8, 30, 2).Wait(2);
         Flood(h, "b");
         int top = 1, mode = 2, key = 0, row = 0, col = 0, selection = 1;
         pc.FileList(entries, top, 10, 5, mode, key, row, col, selection);
         return "key " + std::to_string(key) + ", selection " + std::to_string(selection);
       },
       "key 27, selection 1"},
      {"a dialog's button held off its controls",
       [](HeadlessConsole& h) {
         DialogEngine e(h.con);
         StringArray text{" Number Entry ",     "< OK >",      "< CANCEL >",
                          std::string(14, ' '), "{4} Number:", " "};
         StringArray result(6), list(14);
         result[4] = "7";
         h.io.Wait(2).Press(1, 1).Wait(2);
         Flood(h, CharKey(kEscape));
         int choice = 1, action = 1, frame = 12;
         e.RunDialog(choice, text, result, list, 0, frame, 112, action);
         return "action " + std::to_string(action) + ", choice " + std::to_string(choice);
       },
       "action 4, choice -1"},
      {"a dialog's button held",
       [](HeadlessConsole& h) {
         DialogEngine e(h.con);
         StringArray text{" Number Entry ",     "< OK >",      "< CANCEL >",
                          std::string(14, ' '), "{4} Number:", " "};
         StringArray result(6), list(14);
         result[4] = "7";
         int choice = 1, action = 1, frame = 12;
         try {
           e.RunDialog(choice, text, result, list, 0, frame, 112, action);  // laid out, open
         } catch (const InputExhausted&) {
         }
         const HotSpot cancel = e.layout().hotSpots[1];
         h.io.Press(cancel.r1, cancel.c1, 2).Wait(2);  // the right button, on CANCEL
         Flood(h, "7");
         for (int n = 0; action == 3 && n < 10000; ++n)
           e.RunDialog(choice, text, result, list, 0, frame, 112, action);
         return "action " + std::to_string(action) + ", choice " + std::to_string(choice) +
                ", number " + result[4];
       },
       "action 4, choice -1, number 7   "},  // CANCEL chosen; the 7s typed after it left alone
  };
  for (const Row& r : rows) {
    EXPECT_EQ(RunAlone(r.run), r.expected) << r.name;
  }
}

// A release still ends the wait the usual way, and nothing typed before it is lost.
TEST(ReleaseWait, AReleaseEndsTheWaitWithTheKeysKept) {
  const std::string out = RunAlone([](HeadlessConsole& h) {
    h.io.Press(5, 5).Wait(3).Release(5, 5).Key("a").Key("b");
    std::string got = std::to_string(h.con.WaitButtonsUp());
    got += h.con.PollKey();
    got += h.con.PollKey();
    return got;
  });
  EXPECT_EQ(out, "0ab");
}

}  // namespace
}  // namespace tessaly
