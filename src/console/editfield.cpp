/*
 * Returns at once with text unchanged, its size in length and Escape in key.
 */
#include "console/editfield.h"

#include "console/console.h"

namespace tessaly {

void EditField(Console&, std::string& text, int& length, int& key, int, int, int, int, int&, int&,
               int&) {
  length = static_cast<int>(text.size());
  key = 27;
}

}  // namespace tessaly
