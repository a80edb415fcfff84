// Sound files the tests make: VOC files block by block, a CMF song of one note, and the WAV
// stream a stand-in sound command received, taken apart again.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tessaly::testing {

inline void PutLe(std::string& s, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

inline uint32_t GetLe(const std::string& s, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(s[at + i]);
  return v;
}

// A VOC file: the header, then blocks added one by one, then (or not) the terminator.
class VocMaker {
 public:
  VocMaker() {
    bytes_ = std::string("Creative Voice File") + '\x1A';
    PutLe(bytes_, 26, 2);
    PutLe(bytes_, 0x010A, 2);
    PutLe(bytes_, (~0x010Au + 0x1234u) & 0xFFFF, 2);
  }
  // Any block: its type and its body (the length is the body's).
  VocMaker& Block(int type, const std::string& body) {
    bytes_ += static_cast<char>(type);
    PutLe(bytes_, static_cast<uint32_t>(body.size()), 3);
    bytes_ += body;
    return *this;
  }
  // Type 1: time constant, codec, samples.
  VocMaker& Sound(int rate, const std::string& samples, int codec = 0) {
    return Block(1, std::string{static_cast<char>(256 - 1000000 / rate), static_cast<char>(codec)} +
                        samples);
  }
  VocMaker& Continue(const std::string& samples) { return Block(2, samples); }
  VocMaker& Silence(int frames, int rate) {
    std::string b;
    PutLe(b, static_cast<uint32_t>(frames - 1), 2);
    b += static_cast<char>(256 - 1000000 / rate);
    return Block(3, b);
  }
  VocMaker& Repeat(int count) {
    std::string b;
    PutLe(b, static_cast<uint32_t>(count), 2);
    return Block(6, b);
  }
  VocMaker& EndRepeat() { return Block(7, ""); }
  // Type 8 before a type 1 block: its rate and channels.
  VocMaker& Extended(int rate, int channels) {
    std::string b;
    PutLe(b, 65536 - 256000000 / (channels * rate), 2);
    b += '\0';
    b += static_cast<char>(channels - 1);
    return Block(8, b);
  }
  // Type 9: rate, bits, channels, codec written out.
  VocMaker& NewSound(uint32_t rate, int bits, int channels, int codec, const std::string& samples) {
    std::string b;
    PutLe(b, rate, 4);
    b += static_cast<char>(bits);
    b += static_cast<char>(channels);
    PutLe(b, static_cast<uint32_t>(codec), 2);
    b += std::string(4, '\0');
    return Block(9, b + samples);
  }
  VocMaker& End() {
    bytes_ += '\0';
    return *this;
  }
  std::string bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// n unsigned 8-bit samples of a ramp that starts at from.
inline std::string Ramp8(int n, int from = 0, int step = 3) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>((from + i * step) & 0xFF);
  return s;
}

// n signed 16-bit samples of a ramp.
inline std::string Ramp16(int n, int from = -20000, int step = 311) {
  std::string s;
  for (int i = 0; i < n; ++i)
    PutLe(s, static_cast<uint16_t>(static_cast<int16_t>(from + i * step)), 2);
  return s;
}

// What 8-bit samples become in a 16-bit stream.
inline std::vector<int16_t> Widened(const std::string& u8) {
  std::vector<int16_t> out;
  for (char c : u8) out.push_back(static_cast<int16_t>((static_cast<uint8_t>(c) - 128) * 256));
  return out;
}

inline std::vector<int16_t> Samples16(const std::string& s16) {
  std::vector<int16_t> out;
  for (size_t i = 0; i + 1 < s16.size(); i += 2)
    out.push_back(static_cast<int16_t>(GetLe(s16, i, 2)));
  return out;
}

// A CMF song at 120 ticks a second: one instrument, one note held for noteTicks.
inline std::string OneNoteCmf(int noteTicks) {
  auto varLen = [](uint32_t d) {
    std::string v(1, static_cast<char>(d & 0x7F));
    for (d >>= 7; d != 0; d >>= 7) v.insert(v.begin(), static_cast<char>((d & 0x7F) | 0x80));
    return v;
  };
  std::string s = "CTMF";
  const uint32_t header[] = {0x0101, 40, 56, 48, 120, 0, 0, 0};
  for (uint32_t v : header) PutLe(s, v, 2);
  s += '\x01';
  s += std::string(15, '\0');  // channels in use: the first
  PutLe(s, 1, 2);              // instruments
  PutLe(s, 120, 2);            // tempo
  // Modulator and carrier: characteristics, levels, attack/decay, sustain/release, waves.
  const char instrument[16] = {0x01, 0x01, 0x10, 0x00, '\xF0', '\xF0', 0x05, 0x05};
  s.append(instrument, 16);
  s += std::string("\x00\xC0\x00", 3) + std::string("\x00\x90\x3C\x7F", 4);
  s += varLen(static_cast<uint32_t>(noteTicks)) + std::string("\x80\x3C\x00", 3);
  s += std::string("\x00\xFF\x2F\x00", 4);
  return s;
}

// A MUS song of one note held for noteTicks (under 240) at 240 ticks a beat and 120 beats a
// minute: a quarter of a second for 120 ticks.
inline std::string OneNoteMus(int noteTicks) {
  const std::string data = std::string("\x00\xC0\x00\x00\x90\x3C\x7F", 7) +
                           static_cast<char>(noteTicks) + std::string("\x80\x3C\x00\x00\xFC", 5);
  std::string s = std::string("\x01\x00", 2) + std::string(4, '\0');
  s += std::string("TEST") + std::string(26, '\0');  // the tune's name
  s += std::string("\xF0\x04", 2);                   // ticks a beat, beats a measure
  PutLe(s, static_cast<uint32_t>(noteTicks), 4);     // all the ticks
  PutLe(s, static_cast<uint32_t>(data.size()), 4);
  PutLe(s, 3, 4);  // commands
  s += std::string(8, '\0');
  s += std::string("\x00\x01", 2);  // melodic, pitch bend range
  PutLe(s, 120, 2);                 // tempo
  s += std::string(8, '\0');
  return s + data;
}

// An instrument bank (.SND) of one timbre for MUS songs.
inline std::string OneTimbreBank() {
  std::string s = std::string("\x01\x00", 2);
  PutLe(s, 1, 2);      // timbres
  PutLe(s, 6 + 9, 2);  // where their definitions start, after the names
  s += std::string("piano1") + std::string(3, '\0');
  // Two operators of 13 values each, then their two wave selects.
  const int values[28] = {0, 1, 0,  15, 0, 1, 4, 5, 0, 0, 0, 0, 1, 0,
                          1, 0, 15, 0,  1, 4, 5, 0, 0, 0, 0, 0, 0, 0};
  for (int v : values) PutLe(s, static_cast<uint32_t>(v), 2);
  return s;
}

// The same instrument as OneTimbreBank's, in an instrument bank (.BNK).
inline std::string OneInstrumentBnk() {
  std::string s = std::string("\x01\x00", 2) + "ADLIB-";
  PutLe(s, 1, 2);        // used
  PutLe(s, 1, 2);        // instruments
  PutLe(s, 28, 4);       // the names
  PutLe(s, 28 + 12, 4);  // the instruments
  s += std::string(8, '\0');
  PutLe(s, 0, 2);  // the name's instrument
  s += '\x01';     // in use
  s += std::string("piano1") + std::string(3, '\0');
  s += std::string("\x00\x00", 2);  // melodic, voice
  const int values[28] = {0, 1, 0,  15, 0, 1, 4, 5, 0, 0, 0, 0, 1, 0,
                          1, 0, 15, 0,  1, 4, 5, 0, 0, 0, 0, 0, 0, 0};
  for (int v : values) s += static_cast<char>(v);
  return s;
}

// The parts of a WAV stream as a reader takes them.
struct ReceivedWav {
  bool valid = false;
  int channels = 0, rate = 0, bits = 0;
  std::vector<int16_t> samples;
};

inline ReceivedWav ParseWav(const std::string& w) {
  ReceivedWav r;
  if (w.size() < 44 || w.compare(0, 4, "RIFF") != 0 || w.compare(8, 8, "WAVEfmt ") != 0 ||
      w.compare(36, 4, "data") != 0 || GetLe(w, 20, 2) != 1)
    return r;
  r.channels = static_cast<int>(GetLe(w, 22, 2));
  r.rate = static_cast<int>(GetLe(w, 24, 4));
  r.bits = static_cast<int>(GetLe(w, 34, 2));
  r.samples = Samples16(w.substr(44));
  r.valid = true;
  return r;
}

}  // namespace tessaly::testing
