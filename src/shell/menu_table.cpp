#include "shell/menu_table.h"

namespace tessaly {

// Texts exact, inner blanks included: the menu draws them as they stand.
const char* const kMenuTexts[kMenuLastItem + 1][kMenuCount] = {
    {"F3-File", "F4-Tools", "F5-Effects", "F6-Screen", "F7-Fonts", "F8-Sound", "F9-Mouse"},
    {"New Script      Alt+N", "View Image File  Alt+V", "SHOW @         Alt+S", "Screen Mode",
     "FONT Directory  Alt+Z", "SBPlay", "Mouse On"},
    {"Load Script     Alt+L", "Zentrix          Alt+T", "CLR            Alt+C", "Color",
     "FONT ROM8", "XBPlay", "Mouse Off"},
    {"Save Script     Alt+F", "Font Preview     Alt+P", "Animation      Alt+A", "PAL", "FONT ROM14",
     "LBPlay", "Mouse At"},
    {"Merge Script    Alt+M", "-", "Set File Type  Alt+F9", "EPAL", "FONT ROM16", "KillXB",
     "MouseIn"},
    {"-", "Bildex (Full Runtime)", "PixNum", "VPAL", "-", "-", "Mouse Cursor"},
    {"Print Script", "Spryx (Small Runtime)", "FXDelay", "-", "Textfade        Alt+Q", "Play", ""},
    {"Search Script   Alt-F2", "-", "-", "Box", "Print @", "XPlay", ""},
    {"Search/Replace  Alt-F3", "Box Draw", "Special FX     Alt+X", "Circle", "Style", "KillXP", ""},
    {"Save/Run Script    F10", "Circle Draw", "-", "Fill", "Rotate", "-", ""},
    {"-", "Pixel Locate", "Delay", "Tile", "-", "Sound", ""},
    {"DOS Shell", " 16 Color Palette", "Pause", "-", "Glyphex Commands", "-", ""},
    {"Quit            Alt+F1", "256 Color Palette", "Sleep", ":LABEL", "-", "CMFPlay", ""},
    {"", "-", "Wait", "INPUT", "Scroll", "CMFKill", ""},
    {"", "Preview Music File", "Run", "IF   GOTO :", "-", "-", ""},
    {"", "Preview VOC File", "TRun", "RETURN :", "User Input Commands", "Blaster On", ""},
    {"", "Preview CMF File", "Shell", "GOTO :", "", "Blaster Off", ""},
    {"", "", "Stop", "Count Commands", "", "", ""},
};

}  // namespace tessaly
