#include "sound/bank.h"

#include <cstdint>

namespace tessaly {
namespace {

constexpr size_t kBnkHeader = 28, kBnkName = 12, kBnkInstrument = 30;
constexpr size_t kSndHeader = 6, kSndName = 9;
// The values of one timbre: two operators of 13, then their two wave selects.
constexpr size_t kTimbreValues = 28;

uint32_t Get(const std::string& s, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(s[at + i]);
  return v;
}

void Put(std::string& s, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

bool TimbreBankFromBnk(const std::string& bnk, std::string& snd, std::string& why) {
  snd.clear();
  if (bnk.size() < kBnkHeader || bnk.compare(2, 6, "ADLIB-") != 0) {
    why = "not an instrument bank";
    return false;
  }
  const size_t count = Get(bnk, 10, 2);
  const size_t names = Get(bnk, 12, 4), data = Get(bnk, 16, 4);
  if (names > bnk.size() || count > (bnk.size() - names) / kBnkName || data > bnk.size()) {
    why = "the instrument bank's lists point outside it";
    return false;
  }
  // A timbre bank's count is 16 bits and its definitions' offset too: the names must fit.
  if (kSndHeader + count * kSndName > 0xFFFF) {
    why = "the instrument bank holds too many instruments";
    return false;
  }
  const size_t defs = kSndHeader + count * kSndName;
  Put(snd, 1, 1);
  Put(snd, 0, 1);
  Put(snd, static_cast<uint32_t>(count), 2);
  Put(snd, static_cast<uint32_t>(defs), 2);
  std::string values;
  for (size_t i = 0; i < count; ++i) {
    const size_t record = names + i * kBnkName;
    const size_t index = Get(bnk, record, 2);
    std::string name = bnk.substr(record + 3, kSndName);
    name.back() = '\0';  // a name of all nine characters still ends
    snd += name;
    if (index >= (bnk.size() - data) / kBnkInstrument) {
      why = "instrument " + std::to_string(i + 1) + " of the bank points outside it";
      snd.clear();
      return false;
    }
    // Past its two bytes of percussion and voice, an instrument is the timbre's 28 values.
    const size_t at = data + index * kBnkInstrument + 2;
    for (size_t k = 0; k < kTimbreValues; ++k) Put(values, static_cast<uint8_t>(bnk[at + k]), 2);
  }
  snd += values;
  return true;
}

}  // namespace tessaly
