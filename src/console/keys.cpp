/*
 * Maps letters, digits, '-' and '=' to the scan codes Alt gives with them, and back, through one
 * table of letter keys and the consecutive codes of the digit row.
 */
#include "console/keys.h"

#include <cctype>

namespace tessaly {
namespace {
// PC scan codes of the letter keys, a..z.
constexpr int kLetterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                 49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
}  // namespace

// Case does not matter: 'a' and 'A' both give 30.
int AltScanOf(char c) {
  unsigned char u = static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(c)));
  if (u >= 'a' && u <= 'z') return kLetterScan[u - 'a'];
  if (u >= '1' && u <= '9') return scan::Alt1 + (u - '1');
  if (u == '0') return scan::Alt0;
  if (u == '-') return scan::AltMinus;
  if (u == '=') return scan::AltEquals;
  return 0;
}

// Letters come back as capitals; 122 gives '1' + 2, which is '3'.
char AltLetterOf(int scanCode) {
  for (int i = 0; i < 26; ++i)
    if (kLetterScan[i] == scanCode) return static_cast<char>('A' + i);
  if (scanCode >= scan::Alt1 && scanCode < scan::Alt1 + 9)
    return static_cast<char>('1' + (scanCode - scan::Alt1));
  if (scanCode == scan::Alt0) return '0';
  if (scanCode == scan::AltMinus) return '-';
  if (scanCode == scan::AltEquals) return '=';
  return 0;
}

}  // namespace tessaly
