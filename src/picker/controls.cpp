#include "picker/controls.h"

#include <algorithm>

#include "console/console.h"
#include "console/keys.h"

namespace tessaly {

using namespace picker_attr;

namespace {

std::string Ch(int code) {
  return std::string(1, static_cast<char>(code));
}

int UpperFold(int c) {
  return (c >= 'a' && c <= 'z') ? c - 32 : c;
}

}  // namespace

// ---------------------------------------------------------------- frames and panels

void PickerControls::SunkenFrame(int r1, int c1, int r2, int c2) {
  con_.HideMouse();
  // Dark double lines top and left, white single lines bottom and right: pressed in.
  con_.PrintAt(Ch(201), r1, c1, kDark);
  for (int c = c1 + 1; c <= c2 - 1; ++c) con_.PrintAt(Ch(205), r1, c, kDark);
  con_.PrintAt(Ch(184), r1, c2, kWhite);
  for (int r = r1 + 1; r <= r2 - 1; ++r) {
    con_.PrintAt(Ch(186), r, c1, kDark);
    con_.PrintAt(Ch(179), r, c2, kWhite);
  }
  con_.PrintAt(Ch(211), r2, c1, kDark);
  for (int c = c1 + 1; c <= c2 - 1; ++c) con_.PrintAt(Ch(196), r2, c, kWhite);
  con_.PrintAt(Ch(217), r2, c2, kWhite);
  con_.ShowMouse();
}

void PickerControls::RaisedFrame(int r1, int c1, int r2, int c2) {
  con_.HideMouse();
  // White at the top and left, dark grey at the bottom and right: raised.
  con_.PrintAt(Ch(219), r1, c1, kWhite);
  for (int c = c1 + 1; c <= c2 - 1; ++c) con_.PrintAt(Ch(223), r1, c, kWhite);
  con_.PrintAt(Ch(220), r1, c2, kDark);
  for (int r = r1 + 1; r <= r2 - 1; ++r) {
    con_.PrintAt(Ch(219), r, c1, kHigh);
    con_.PrintAt(Ch(219), r, c2, kShadow);
  }
  con_.PrintAt(Ch(223), r2, c1, kWhite);
  for (int c = c1 + 1; c <= c2 - 1; ++c) con_.PrintAt(Ch(220), r2, c, kDark);
  con_.PrintAt(Ch(219), r2, c2, kDark);
  con_.ShowMouse();
}

int PickerControls::ExplodePause(int r1, int c1, int r2, int c2) {
  const int h = (r2 - r1 + 1) / 2;
  const int w = (c2 - c1 + 1) / 2 - 1;
  if (h <= 0 || w <= 0) return 0;
  return std::min(30 / h, 120 / w);
}

void PickerControls::ExplodePanel(int r1, int c1, int r2, int c2) {
  if (!calibrated_) {
    calibration_ = con_.CalibrateDelay();
    calibrated_ = true;
  }
  const int h = (r2 - r1 + 1) / 2;
  const int w = (c2 - c1 + 1) / 2 - 1;
  if (h > 0 && w > 0) {
    const int pause = ExplodePause(r1, c1, r2, c2);
    // The growing rectangle is centred on the screen's middle column, whatever the panel's place.
    for (int e = 2; e <= w; e += 2) {
      const int f = std::max((e * h) / w, 1);
      con_.ClearRect(r1 + h - f, 40 - e, r2 + f - h, 40 + e, kNormal);
      con_.Pause(pause, calibration_);
    }
  }
  con_.ClearRect(r1 + 1, c1 + 1, r2 - 1, c2 - 1, kNormal);
  RaisedFrame(r1, c1, r2, c2);
}

// ---------------------------------------------------------------- message box

MessageBoxLayout MessageBoxLayout::Compute(int messageLength, const std::vector<int>& labels) {
  MessageBoxLayout lay;
  const int n = static_cast<int>(labels.size()) + 1;
  int W = 0;
  for (int len : labels) W += len + 4;
  const int M = messageLength;
  int margin, gap;
  if (M < W + 2 * n - 4) {
    lay.innerWidth = W + 2 * n - 4;
    margin = 0;
    gap = 2;
  } else {
    lay.innerWidth = M;
    margin = gap = (M - W) / n;
  }
  lay.messageColumn = (lay.innerWidth - M) / 2 + 2;
  lay.width = lay.messageColumn + M;
  int col = margin + 2;
  for (int len : labels) {
    lay.buttonColumns.push_back(col);
    lay.width = std::max(lay.width, col + len + 4);
    col += len + gap + 5;
  }
  return lay;
}

void PickerControls::DrawButton(int row, int col, const std::string& label, bool focused) {
  con_.PrintAt(Ch(222), row, col, kWhite);
  con_.PrintAt(" " + label + " ", row, col + 1, focused ? kHigh : kNormal);
  con_.PrintAt(Ch(221), row, col + static_cast<int>(label.size()) + 3, kDark);
}

int PickerControls::MessageBox(const std::string& message, const std::string& label1,
                               const std::string& label2, const std::string& label3) {
  // Discard whatever was typed ahead: the box must be answered on purpose.
  while (!con_.PollKey().empty()) {
  }
  con_.ShowMouse();

  std::vector<std::string> labels{label1};
  if (!label3.empty()) {
    labels.push_back(label2);
    labels.push_back(label3);
  } else if (!label2.empty()) {
    labels.push_back(label2);
  }
  // A message wider than the screen would put the box off it; no caller's text comes close.
  const std::string text = message.substr(0, 70);
  std::vector<int> lengths;
  for (const auto& l : labels) lengths.push_back(static_cast<int>(l.size()));
  const MessageBoxLayout lay = MessageBoxLayout::Compute(static_cast<int>(text.size()), lengths);
  const int w = lay.width;
  const int t = con_.CursorRow();
  const int L = 40 - (w + 1) / 2;
  const int savedCol = con_.CursorCol();
  const bool savedVisible = con_.CursorVisible();

  std::vector<uint16_t> image;
  con_.SaveRect(t, L, t + 5, L + w + 3, image);
  con_.Locate(Console::kKeep, Console::kKeep, 0);
  ExplodePanel(t, L, t + 4, L + w + 1);
  con_.PrintAt(std::string(w, static_cast<char>(196)), t + 2, L + 1, kNormal);
  con_.PaintRect(t + 1, L + w + 2, t + 4, L + w + 3, kShadow);
  con_.PaintRect(t + 5, L + 2, t + 5, L + w + 3, kShadow);
  con_.PrintAt(text, t + 1, L + lay.messageColumn, kNormal);

  const int count = static_cast<int>(labels.size());
  const int buttonRow = t + 3;
  int focus = 0;  // 0-based
  auto draw = [&]() {
    for (int i = 0; i < count; ++i)
      DrawButton(buttonRow, L + lay.buttonColumns[i], labels[i], i == focus);
  };
  // The pressed look: the previous focus goes back to normal, the button lights up, a short
  // pause lets the user see it.
  auto press = [&](int i) {
    focus = i;
    draw();
    con_.Pause(50, calibration_);
  };
  auto labelOf = [&](int c) {
    for (int i = 0; i < count; ++i)
      if (!labels[i].empty() && UpperFold(static_cast<unsigned char>(labels[i][0])) == UpperFold(c))
        return i;
    return -1;
  };
  auto waitRelease = [&]() {
    int x, y, b;
    do {
      con_.MouseState(x, y, b);
    } while (b != 0);
  };
  draw();

  int result = -1;
  while (result < 0) {
    const std::string k = con_.PollKey();
    if (!k.empty()) {
      const int code = KeyCodeOf(k);
      if (code == kTab || code == -scan::Down || code == -scan::Right) {
        focus = (focus + 1) % count;
        draw();
      } else if (code == -scan::ShiftTab || code == -scan::Up || code == -scan::Left) {
        focus = (focus + count - 1) % count;
        draw();
      } else if (code == kEnter) {
        result = focus + 1;
      } else if (code == ' ') {
        press(focus);
        result = focus + 1;
      } else if (code == kEscape) {
        result = 0;
      } else if (code > 32 && code < 256) {
        const int i = labelOf(code);
        if (i >= 0) {
          press(i);
          result = i + 1;
        }
      } else if (code < 0) {
        const char letter = AltLetterOf(-code);
        const int i = letter ? labelOf(static_cast<unsigned char>(letter)) : -1;
        if (i >= 0) {
          focus = i;
          draw();
          result = i + 1;
        }
      }
      continue;
    }
    if (!con_.MousePresent()) continue;
    int x, y, b;
    con_.MouseState(x, y, b);
    const int row = y / Console::kCellHeight + 1, col = x / Console::kCellWidth + 1;
    if (b == 2) {
      waitRelease();
      result = 0;
    } else if (b == 1 && row == buttonRow) {
      for (int i = 0; i < count; ++i) {
        const int c0 = L + lay.buttonColumns[i];
        if (col >= c0 && col <= c0 + static_cast<int>(labels[i].size()) + 3) {
          press(i);
          waitRelease();
          result = i + 1;
          break;
        }
      }
    }
  }

  con_.RestoreRect(t, L, t + 5, L + w + 3, image);
  con_.Locate(t, savedCol, savedVisible ? 1 : 0);
  con_.HideMouse();
  return result;
}

bool PickerControls::IsRetryable(int errorNumber) {
  switch (errorNumber) {
    case 24:
    case 25:
    case 27:
    case 57:
    case 71:
      return true;
    default:
      return false;
  }
}

int PickerControls::ErrorBox(int errorNumber, const std::string& message) {
  const int row = con_.CursorRow(), col = con_.CursorCol();
  con_.Locate(con_.Rows() / 2 - 2);
  int answer;
  if (IsRetryable(errorNumber)) {
    answer = MessageBox(message, "Retry", "Cancel") == 1 ? 1 : 0;
  } else {
    answer = MessageBox(message, "Ok") == 0 ? -1 : 0;
  }
  con_.Locate(row, col);
  return answer;
}

}  // namespace tessaly
