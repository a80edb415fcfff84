#include "terminal/key_charset.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cstring>
#include <string>

#include "console/cp437.h"
#include "console/strings.h"

namespace tessaly {

KeyCharset KeyCharsetFor(const char* codeset) {
  KeyCharset cs;
  if (codeset == nullptr || *codeset == '\0') return cs;
  std::string name = UpperAscii(codeset);
  if (name == "UTF-8" || name == "UTF8") return cs;
  if (name == "ANSI_X3.4-1968" || name == "ASCII" || name == "US-ASCII") name = "ISO-8859-1";
  iconv_t cd = iconv_open("UTF-32LE", name.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return cs;
  cs.utf8 = false;
  for (int b = 0x80; b <= 0xFF; ++b) {
    char in = static_cast<char>(b);
    unsigned char out[8] = {};
    char* inp = &in;
    char* outp = reinterpret_cast<char*>(out);
    size_t inLeft = 1, outLeft = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == static_cast<size_t>(-1) || inLeft != 0 ||
        sizeof out - outLeft != 4) {
      continue;  // no character of its own (a lead byte of a longer one, or none at all)
    }
    const char32_t u = static_cast<char32_t>(out[0] | (out[1] << 8) | (out[2] << 16) |
                                             (static_cast<uint32_t>(out[3]) << 24));
    const int p = UnicodeToCp437(u);
    cs.high[b - 0x80] = static_cast<uint8_t>(p >= 32 && p != 127 ? p : 0);
  }
  iconv_close(cd);
  return cs;
}

KeyCharset KeyCharsetOfLocale() {
  locale_t loc = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) return KeyCharset{};
  const KeyCharset cs = KeyCharsetFor(nl_langinfo_l(CODESET, loc));
  freelocale(loc);
  return cs;
}

}  // namespace tessaly
