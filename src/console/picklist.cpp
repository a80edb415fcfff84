/*
 * Answers at once with key 27, Escape, leaving every other argument untouched.
 */
#include "console/picklist.h"

#include "console/console.h"

namespace tessaly {

void PickList(Console&, const StringArray&, int&, int&, int, int& key, int, int, int, int, int,
              int&, int&, PickListClicks&, int) {
  key = 27;
}

}  // namespace tessaly
