#include "shell/preview.h"

#include <algorithm>

#include "console/console.h"
#include "console/keys.h"

namespace tessaly {
namespace {

constexpr int kPanelAttr = 7, kPanelTitleAttr = 15;

std::string Fit(const std::string& s, int width) {
  if (width <= 0) return "";
  if (static_cast<int>(s.size()) <= width) return s;
  // The end of a long path says most: its file name.
  return "~" + s.substr(s.size() - static_cast<size_t>(width - 1));
}

}  // namespace

// While a picture is shown: the text screen saved, then cleared so that the picture lies on the
// player's black, with a few lines of text beside it; the destructor gives it all back.
class Preview::Showing {
 public:
  explicit Showing(Console& con) : con_(con) {
    rows_ = con.Rows();
    con.SaveRect(1, 1, rows_, Screen::kColumns, saved_);
    cursorRow_ = con.CursorRow();
    cursorCol_ = con.CursorCol();
    cursorVisible_ = con.CursorVisible();
    ability_ = con.display().Graphics();
    place_ = PlacePicture(ability_, rows_, Screen::kColumns);
    con.Locate(Console::kKeep, Console::kKeep, 0);
    con.ClearRect(1, 1, rows_, Screen::kColumns, kPanelAttr);
  }
  ~Showing() {
    con_.RestoreRect(1, 1, rows_, Screen::kColumns, saved_);
    con_.Locate(cursorRow_, cursorCol_, cursorVisible_ ? 1 : 0);
    // No input is read here: this also runs when reading input threw.
    if (shown_) con_.display().HideGraphics(con_.screen());
  }
  Showing(const Showing&) = delete;
  Showing& operator=(const Showing&) = delete;

  const PicturePlace& place() const { return place_; }

  // Lines of text in the columns right of the picture, where there are some.
  void Panel(const std::vector<std::string>& lines) {
    const int left = place_.left + place_.cols + 1;  // a blank column after the picture
    const int width = Screen::kColumns - left + 1;
    if (width < 8) return;
    con_.ClearRect(1, left, rows_, Screen::kColumns, kPanelAttr);
    for (size_t i = 0; i < lines.size() && static_cast<int>(i) < rows_; ++i) {
      con_.PrintAt(Fit(lines[i], width), static_cast<int>(i) + 1, left,
                   i == 0 ? kPanelTitleAttr : kPanelAttr);
    }
  }

  void Show(const Picture& screen, const Cross& cross) {
    const GraphicsOverlay overlay = RenderPicture(screen, ability_, place_, cross);
    con_.display().ShowGraphics(con_.screen(), overlay);
    shown_ = true;
  }

 private:
  Console& con_;
  int rows_ = 25;
  std::vector<uint16_t> saved_;
  int cursorRow_ = 1, cursorCol_ = 1;
  bool cursorVisible_ = false;
  GraphicsAbility ability_;
  PicturePlace place_;
  bool shown_ = false;
};

namespace {

// The presses the mouse counted since they were last asked for; each button's count is cleared.
bool TakePress(Console& con, int& code, int& row, int& col) {
  static constexpr int kCodes[] = {kMouseLeft, kMouseRight, kMouseMiddle};
  bool any = false;
  for (int b = 1; b <= 3; ++b) {
    int status = 0, count = 0, x = 0, y = 0;
    con.MouseButtonPresses(b, status, count, x, y);
    if (count > 0 && !any) {
      any = true;
      code = kCodes[b - 1];
      row = y / Console::kCellHeight + 1;
      col = x / Console::kCellWidth + 1;
    }
  }
  return any;
}

// Clicks from before a picture was shown do not close it.
void ForgetPresses(Console& con) {
  if (!con.MousePresent()) return;
  int code = 0, row = 0, col = 0;
  TakePress(con, code, row, col);
}

// The button of a click that closed a picture is no press for what comes next. A key typed
// before its release ends the wait as the release would, and is the next step.
void WaitButtonsUp(Console& con) {
  con.WaitButtonsUp();
  int code = 0, row = 0, col = 0;
  TakePress(con, code, row, col);
}

// The next key's code, or a mouse button's code with the cell under the pointer. Unlike the
// console's WaitKeyOrClick, keys typed ahead are kept: they are the user's next steps.
int NextKeyOrClick(Console& con, int& row, int& col) {
  int code = 0;
  for (;;) {
    if (con.MousePresent() && TakePress(con, code, row, col)) return code;
    if (con.PeekKey() != 0) return KeyCodeOf(con.PollKey());
  }
}

}  // namespace

bool Preview::Previewable(const std::string& name) {
  return IsPictureName(name) || SoundPreview::Playable(name);
}

bool Preview::PreviewFile(const std::string& hostPath, const std::string& shownName,
                          const PreviewPlace& place, std::string& why) {
  if (IsPictureName(shownName)) return ShowPicture(hostPath, shownName, place, why);
  if (SoundPreview::Playable(shownName)) return sound_.Play(hostPath, shownName, why);
  why = shownName + " is neither a picture (.PCX, .GIF) nor a sound (.VOC, .CMF, .MUS)";
  return false;
}

bool Preview::ShowPicture(const std::string& hostPath, const std::string& shownName,
                          const PreviewPlace& place, std::string& why) {
  Picture pic;
  std::string reason;
  if (!LoadPicture(hostPath, pic, reason)) {
    why = shownName + ": " + reason;
    return false;
  }
  if (!PicturesAvailable(why)) return false;
  const Picture screen = PlayerScreen(pic, place.given ? place.x : 0, place.given ? place.y : 0);
  ForgetPresses(con_);
  Showing showing(con_);
  std::vector<std::string> lines = {shownName,
                                    std::to_string(pic.width) + " x " + std::to_string(pic.height)};
  if (place.given) lines.push_back("at " + std::to_string(place.x) + "," + std::to_string(place.y));
  lines.insert(lines.end(), {"", "Any key", "or click", "closes"});
  showing.Panel(lines);
  Cross cross;
  cross.shown = place.given;
  cross.x = place.x;
  cross.y = place.y;
  showing.Show(screen, cross);
  int row = 0, col = 0;
  if (NextKeyOrClick(con_, row, col) >= kMouseLeft) WaitButtonsUp(con_);
  return true;
}

bool Preview::LocatePixel(const std::string& hostPath, const std::string& shownName, int& x, int& y,
                          std::string& why) {
  Picture pic;
  if (!hostPath.empty()) {
    std::string reason;
    if (!LoadPicture(hostPath, pic, reason)) {
      why = shownName + ": " + reason;
      return false;
    }
  }
  if (!PicturesAvailable(why)) return false;
  const Picture screen = PlayerScreen(pic);
  ForgetPresses(con_);
  Showing showing(con_);
  Cross cross;
  cross.shown = true;
  cross.x = std::clamp(x, 0, kPlayerWidth - 1);
  cross.y = std::clamp(y, 0, kPlayerHeight - 1);
  for (;;) {
    showing.Panel({"Pixel Locate", hostPath.empty() ? "(no picture)" : shownName, "",
                   "Column " + std::to_string(cross.x), "Row    " + std::to_string(cross.y), "",
                   "Arrows  1", "Shift  10", "Click  here", "Enter  take", "Esc    leave"});
    showing.Show(screen, cross);
    int row = 0, col = 0;
    const int key = NextKeyOrClick(con_, row, col);
    const int step = con_.ShiftKeyDown() ? 10 : 1;
    if (key == kEnter) {
      x = cross.x;
      y = cross.y;
      return true;
    }
    if (key >= kMouseLeft) WaitButtonsUp(con_);
    if (key == kEscape || key == kMouseRight) return false;
    if (key == -scan::Left) cross.x -= step;
    if (key == -scan::Right) cross.x += step;
    if (key == -scan::Up) cross.y -= step;
    if (key == -scan::Down) cross.y += step;
    if (key == kMouseLeft) {
      const PicturePlace& p = showing.place();
      if (row >= p.top && row < p.top + p.rows && col >= p.left && col < p.left + p.cols)
        PixelOfCell(p, row, col, cross.x, cross.y);
    }
    cross.x = std::clamp(cross.x, 0, kPlayerWidth - 1);
    cross.y = std::clamp(cross.y, 0, kPlayerHeight - 1);
  }
}

}  // namespace tessaly
