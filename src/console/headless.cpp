#include "console/headless.h"

#include <algorithm>

#include "console/cp437.h"
#include "console/keys.h"

namespace tessaly {

HeadlessBackend& HeadlessBackend::Key(const std::string& keyString, bool shift, bool alt) {
  Item it;
  it.ev.kind = InputEvent::Kind::Key;
  it.ev.key = keyString;
  it.ev.shift = shift;
  it.ev.alt = alt;
  script_.push_back(it);
  return *this;
}

HeadlessBackend& HeadlessBackend::Ext(int scanCode, bool shift, bool alt) {
  return Key(ExtKey(scanCode), shift, alt);
}

HeadlessBackend& HeadlessBackend::Type(const std::string& text) {
  for (char c : text) Key(std::string(1, c));
  return *this;
}

HeadlessBackend& HeadlessBackend::MouseEvent(int row, int col, int pressed) {
  Item it;
  it.ev.kind = InputEvent::Kind::Mouse;
  it.ev.row = row;
  it.ev.col = col;
  // Recorded while the script is built, so the event carries the buttons held at this point of the
  // script, not at playback.
  it.ev.buttons = heldButtons_;
  it.ev.pressed = pressed;
  script_.push_back(it);
  return *this;
}

HeadlessBackend& HeadlessBackend::Press(int row, int col, int button) {
  // The mask changes before the event is recorded: a press already shows its own button as held,
  // and a release no longer does.
  heldButtons_ |= button;
  return MouseEvent(row, col, button);
}

HeadlessBackend& HeadlessBackend::Release(int row, int col, int button) {
  heldButtons_ &= ~button;
  return MouseEvent(row, col, 0);
}

HeadlessBackend& HeadlessBackend::Move(int row, int col) {
  return MouseEvent(row, col, 0);
}

HeadlessBackend& HeadlessBackend::Click(int row, int col, int button) {
  Press(row, col, button);
  return Release(row, col, button);
}

HeadlessBackend& HeadlessBackend::Wheel(int row, int col, int step) {
  Item it;
  it.ev.kind = InputEvent::Kind::Wheel;
  it.ev.row = row;
  it.ev.col = col;
  // Only the sign of step counts, and 0 is taken as 1.
  it.ev.wheel = step < 0 ? -1 : 1;
  script_.push_back(it);
  return *this;
}

HeadlessBackend& HeadlessBackend::Paste(const std::string& text, int replaced, bool tooLong) {
  Item it;
  it.ev.kind = InputEvent::Kind::Paste;
  it.ev.text = text;
  it.ev.replaced = replaced;
  it.ev.tooLong = tooLong;
  script_.push_back(it);
  return *this;
}

HeadlessBackend& HeadlessBackend::Wait(int ticks) {
  // A tick is 10000/182 ms; adding 181 rounds up, so 1 tick gives 10181 / 182 = 55 ms. The product
  // is 64-bit so that large counts don't overflow int.
  return WaitMs(static_cast<int>((static_cast<int64_t>(ticks) * 10000 + 181) / 182));
}

HeadlessBackend& HeadlessBackend::WaitMs(int ms) {
  Item it;
  it.isWait = true;
  it.waitMs = ms;
  script_.push_back(it);
  return *this;
}

HeadlessBackend& HeadlessBackend::HangUp() {
  Item it;
  it.isHangUp = true;
  script_.push_back(it);
  return *this;
}

// True while a wait at the front of the script has not run out; a spent wait is dropped.
bool HeadlessBackend::FrontWaiting() {
  while (!script_.empty() && script_.front().isWait) {
    Item& w = script_.front();
    // A negative deadline marks a pause not yet started; its time runs from when it is first seen
    // at the front.
    if (w.deadline < 0) w.deadline = nowMs_ + w.waitMs;
    if (nowMs_ < w.deadline) return true;
    script_.pop_front();
  }
  return false;
}

bool HeadlessBackend::NextEvent(InputEvent& ev) {
  if (hungUp_) throw InputClosed();
  if (FrontWaiting() || script_.empty()) return false;
  if (script_.front().isHangUp) {
    hungUp_ = true;
    throw InputClosed();
  }
  ev = script_.front().ev;
  script_.pop_front();
  idleWaits_ = 0;
  return true;
}

namespace {
constexpr int kSpinningWaits = 100000;
}  // namespace

void HeadlessBackend::WaitForInput(int ms) {
  ++waits_;
  if (hungUp_) throw InputClosed();
  if (script_.empty()) throw InputExhausted();
  // No real wait ever goes this often without the input being read (a poll comes here after a
  // few looks at most, and a wait that passes time ends before the next event).
  if (!FrontWaiting() && ++idleWaits_ > kSpinningWaits) throw InputSpinning();
  if (FrontWaiting()) {
    idleWaits_ = 0;
    Item& w = script_.front();
    // Waiting with no limit lasts until the scripted pause is over.
    nowMs_ = ms < 0 ? w.deadline : std::min(nowMs_ + std::max(ms, 1), w.deadline);
  }
}

std::string ScreenBytes(const Screen& screen, int row, int c1, int c2) {
  std::string out;
  if (row < 1 || row > screen.rows()) return out;
  // Columns count from 1, both ends included; those off the screen are skipped, so 0..3 yields
  // three bytes.
  for (int c = std::max(c1, 1); c <= std::min(c2, Screen::kColumns); ++c)
    out += static_cast<char>(screen.Char(row, c));
  return out;
}

std::string ScreenText(const Screen& screen, int row, int c1, int c2) {
  return Cp437ToUtf8(ScreenBytes(screen, row, c1, c2));
}

}  // namespace tessaly
