// Instrument banks of MUS songs. AdPlug reads the timbre bank (.SND); a song may come with the
// same instruments in the instrument bank form (.BNK) instead, which is turned into a timbre
// bank here.
#pragma once
#include <string>

namespace tessaly {

// The timbre bank (.SND bytes) of an instrument bank (.BNK bytes), its instruments in the order
// of its name list. False with the reason for bytes that are no instrument bank, or whose
// lists point outside the file.
bool TimbreBankFromBnk(const std::string& bnk, std::string& snd, std::string& why);

}  // namespace tessaly
