// Instrument bank to timbre bank: any bytes are refused with a reason or give a timbre bank
// whose header says as many timbres as it holds, each name and definition inside it.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "sound/bank.h"

using namespace tessaly;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string snd, why;
  if (!TimbreBankFromBnk(std::string(reinterpret_cast<const char*>(data), size), snd, why)) {
    if (why.empty() || !snd.empty()) abort();
    return 0;
  }
  if (snd.size() < 6) abort();
  const size_t count = static_cast<uint8_t>(snd[2]) | static_cast<uint8_t>(snd[3]) << 8;
  const size_t defs = static_cast<uint8_t>(snd[4]) | static_cast<uint8_t>(snd[5]) << 8;
  if (defs != 6 + count * 9 || snd.size() != defs + count * 56) abort();
  return 0;
}
