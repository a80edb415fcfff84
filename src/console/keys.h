// Key strings and key codes, the two forms in which the keyboard delivers keys.
//
// A key string is one character for an ordinary key, or a zero character followed by the PC scan
// code for an extended key; it is empty when no key is waiting. A key code is the character code
// of an ordinary key or minus the scan code of an extended key; 1000..1003 are mouse codes.
#pragma once
#include <string>

namespace tessaly {

namespace scan {
// Function keys.
constexpr int F1 = 59, F2 = 60, F3 = 61, F4 = 62, F5 = 63, F6 = 64, F7 = 65, F8 = 66, F9 = 67,
              F10 = 68;
constexpr int AltF1 = 104, AltF2 = 105, AltF3 = 106, AltF9 = 112, AltF10 = 113;
// F11 and F12 as the PC's 101-key keyboard gives them (the first PC had neither).
constexpr int F11 = 133, F12 = 134, ShiftF11 = 135, ShiftF12 = 136;
// Cursor block.
constexpr int Home = 71, Up = 72, PgUp = 73, Left = 75, Right = 77, End = 79, Down = 80, PgDn = 81,
              Ins = 82, Del = 83;
constexpr int CtrlLeft = 115, CtrlRight = 116, CtrlEnd = 117, CtrlPgDn = 118, CtrlHome = 119,
              CtrlPgUp = 132;
constexpr int ShiftTab = 15;
constexpr int AltBackspace = 14;
constexpr int CtrlTwo = 3;  // Ctrl-2 (NUL) arrives as 0, 3.
// Codes no PC key has, for input the PC did not know: a paste (its text is Console::TakePaste)
// and a step of the mouse wheel. Only callers that ask for them get them (Console::PollKey).
constexpr int Paste = 240, WheelUp = 241, WheelDown = 242;
// Alt with letters (the PC's scan codes of the letter keys).
constexpr int AltQ = 16, AltW = 17, AltE = 18, AltR = 19, AltT = 20, AltY = 21, AltU = 22,
              AltI = 23, AltO = 24, AltP = 25, AltA = 30, AltS = 31, AltD = 32, AltF = 33,
              AltG = 34, AltH = 35, AltJ = 36, AltK = 37, AltL = 38, AltZ = 44, AltX = 45,
              AltC = 46, AltV = 47, AltB = 48, AltN = 49, AltM = 50;
// Alt with the digit row 1..9, 0, '-' and '='.
constexpr int Alt1 = 120, Alt0 = 129, AltMinus = 130, AltEquals = 131;
}  // namespace scan

constexpr int kMouseLeft = 1000, kMouseRight = 1001, kMouseMiddle = 1002, kDoubleClick = 1003;

constexpr int kEnter = 13, kEscape = 27, kBackspace = 8, kTab = 9;

// The key string of an extended key.
inline std::string ExtKey(int scanCode) {
  const char key[2] = {'\0', static_cast<char>(scanCode)};
  return std::string(key, 2);
}

// The key string of an ordinary key.
inline std::string CharKey(int code) {
  return std::string(1, static_cast<char>(code));
}

// A paste or a wheel step (see scan::Paste): input that is no PC key.
inline bool IsInputOnlyKey(const std::string& key) {
  return key.size() == 2 && key[0] == '\0' &&
         (key[1] == static_cast<char>(scan::Paste) || key[1] == static_cast<char>(scan::WheelUp) ||
          key[1] == static_cast<char>(scan::WheelDown));
}

// The key code of a key string: 0 for an empty one.
inline int KeyCodeOf(const std::string& key) {
  if (key.empty()) return 0;
  if (key.size() >= 2 && key[0] == '\0') return -static_cast<unsigned char>(key[1]);
  return static_cast<unsigned char>(key[0]);
}

// The scan code that Alt gives with a letter or digit key; 0 when there is none.
int AltScanOf(char c);

// The letter or digit whose Alt form has this scan code; 0 when there is none.
char AltLetterOf(int scanCode);

}  // namespace tessaly
