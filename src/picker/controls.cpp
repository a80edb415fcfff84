#include "picker/controls.h"

#include "console/console.h"

namespace tessaly {

void PickerControls::SunkenFrame(int, int, int, int) {}
void PickerControls::RaisedFrame(int, int, int, int) {}
void PickerControls::ExplodePanel(int, int, int, int) {}
int PickerControls::MessageBox(const std::string&, const std::string&, const std::string&,
                               const std::string&) {
  return 0;
}
int PickerControls::ErrorBox(int, const std::string&) { return 0; }
void PickerControls::PressedLook(int, int, int) {}

}  // namespace tessaly
