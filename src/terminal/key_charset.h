// The character set the terminal's keyboard sends beyond ASCII, taken from the user's locale:
// in a UTF-8 locale the decoder reads UTF-8; in any other, each byte is one character of the
// locale's set, mapped here to its code page 437 byte.
#pragma once
#include "terminal/decoder.h"

namespace tessaly {

// The character set of the locale the environment names (LC_ALL, LC_CTYPE, LANG), whatever the
// program's own locale is set to.
KeyCharset KeyCharsetOfLocale();

// The table for a character set by its iconv name ("ISO-8859-1", "UTF-8"). ASCII alone (the C
// locale) is read as ISO-8859-1, which a terminal there sends for the bytes above 127; a set
// iconv does not know is read as UTF-8.
KeyCharset KeyCharsetFor(const char* codeset);

}  // namespace tessaly
