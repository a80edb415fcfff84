// The checker's findings as text for other programs: the GNU form that editors' error lists
// read ("FILE:LINE:COLUMN: error: MESSAGE [CODE]"), or JSON objects. Script text inside a
// message is code page 437 and comes out as UTF-8.
#pragma once
#include <string>
#include <vector>

#include "script/checker.h"

namespace tessaly::script {

// One line per finding, each ended by a newline.
std::string GnuReport(const std::string& file, const std::vector<Finding>& findings);

// The findings as JSON objects {"file", "line", "column", "severity", "code", "message"},
// separated by ",\n", without the brackets of the array around them (several files go into one
// array).
std::string JsonObjects(const std::string& file, const std::vector<Finding>& findings);

// A string as a JSON string literal (bytes taken as UTF-8 as they are; control characters
// escaped).
std::string JsonString(const std::string& s);

}  // namespace tessaly::script
