#include "picker/picker.h"

#include <algorithm>
#include <utility>

#include "console/console.h"
#include "console/keys.h"
#include "dos/dos.h"

namespace tessaly {

using namespace picker_attr;

namespace {

constexpr int kListRows = 10, kListCols = 5, kCellWidth = 12;
constexpr int kFieldLeft = 19, kFieldRight = 73;

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

std::string Pad(const std::string& s, size_t width) {
  std::string out = s.substr(0, width);
  out.resize(width, ' ');
  return out;
}

bool HasWildcard(const std::string& s) {
  return s.find_first_of("*?") != std::string::npos;
}

// Whether the name part (after the last backslash or colon) has a dot.
bool HasDot(const std::string& name) {
  size_t b = name.find_last_of("\\:");
  return name.find('.', b == std::string::npos ? 0 : b + 1) != std::string::npos;
}

// The extension of a mask, from the first dot after its last backslash (".SPT"); "" when none.
std::string MaskExtension(const std::string& mask) {
  size_t b = mask.find_last_of("\\:");
  size_t d = mask.find('.', b == std::string::npos ? 0 : b + 1);
  return d == std::string::npos ? std::string() : mask.substr(d);
}

std::string WithoutTrailingDot(std::string s) {
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

}  // namespace

// ---------------------------------------------------------------- path strings

std::string DirPart(const std::string& spec) {
  size_t p = spec.find_last_of('\\');
  if (p == std::string::npos) p = spec.find(':');
  return p == std::string::npos ? std::string() : spec.substr(0, p + 1);
}

std::string NamePart(const std::string& spec) {
  size_t p = spec.find_last_of('\\');
  if (p == std::string::npos) p = spec.find(':');
  return p == std::string::npos ? spec : spec.substr(p + 1);
}

std::string ShortName(const std::string& name, int width) {
  const size_t w = static_cast<size_t>(width);
  if (name.size() <= w) return Pad(name, w);
  // Keep a short extension visible: it tells the user what kind of file it is.
  size_t dot = name.rfind('.');
  std::string ext;
  if (dot != std::string::npos && dot > 0 && name.size() - dot <= 4) ext = name.substr(dot);
  return name.substr(0, w - 1 - ext.size()) + "~" + ext;
}

// ---------------------------------------------------------------- the listing

void FileListing::Fill(const std::vector<char>& drives, bool root, std::vector<std::string> dirs,
                       std::vector<std::string> files) {
  entries.assign(1, std::string());
  names.assign(1, std::string());
  const size_t total = drives.size() + (root ? 0 : 1) + dirs.size() + files.size() + 1;
  entries.reserve(total);
  names.reserve(total);
  for (char d : drives) {
    entries.push_back(Pad(std::string("[-") + d + "-]", kCellWidth));
    names.push_back(std::string(1, d) + ":");
  }
  driveCount = static_cast<int>(drives.size());
  if (!root) {
    entries.push_back(Pad("..", kCellWidth));
    names.push_back("..");
  }
  // Sorted once per listing on the spelling shown, ties by the host spelling, so that the order
  // does not depend on the order the host gives.
  auto sortBy = [](std::vector<std::string>& v, std::string (*fold)(std::string)) {
    std::vector<std::pair<std::string, std::string>> keyed;
    keyed.reserve(v.size());
    for (auto& s : v) keyed.emplace_back(fold(s), std::move(s));
    std::sort(keyed.begin(), keyed.end());
    for (size_t i = 0; i < keyed.size(); ++i) v[i] = std::move(keyed[i].second);
  };
  sortBy(dirs, UpperAscii);
  for (auto& d : dirs) {
    entries.push_back(ShortName(UpperAscii(d), kCellWidth));
    names.push_back(std::move(d));
  }
  dirCount = Count();
  sortBy(files, Lower);
  for (auto& f : files) {
    entries.push_back(ShortName(Lower(f), kCellWidth));
    names.push_back(std::move(f));
  }
  index.Build(entries, Count());
}

// ---------------------------------------------------------------- the picker

FilePicker::FilePicker(Console& con, Dos& dos) : con_(con), dos_(dos), controls_(con) {}

// The current directory of a drive as the host spells it ("C:\Shows"), so that going back to
// it cannot land in a sibling whose name differs only in case.
std::string FilePicker::ExactDir(char letter) {
  const std::string drive(1, letter);
  const std::string host = dos_.HostPath(drive + ":.");
  const std::string root = dos_.DriveHostDir(letter);
  if (!host.empty() && !root.empty() && host.compare(0, root.size(), root) == 0) {
    std::string rel = host.substr(root.size());
    std::replace(rel.begin(), rel.end(), '/', '\\');
    if (rel.empty() || rel[0] != '\\') rel.insert(rel.begin(), '\\');
    return drive + ":" + rel;
  }
  const std::string cur = dos_.CurrentDir(drive);
  return drive + ":" + (cur.empty() ? "\\" : cur);
}

std::string FilePicker::FullPath(const std::string& name) {
  std::string rest = name;
  char letter;
  if (rest.size() >= 2 && rest[1] == ':') {
    letter = static_cast<char>(UpperAscii(rest.substr(0, 1))[0]);
    rest = rest.substr(2);
  } else {
    letter = static_cast<char>(dos_.CurrentDrive());
  }
  std::replace(rest.begin(), rest.end(), '/', '\\');
  if (rest.empty() || rest[0] != '\\') {
    // A relative name, with or without a directory, is taken from the drive's current
    // directory, so the path stays right after the caller's directory is put back.
    std::string cur = dos_.CurrentDir(std::string(1, letter));
    if (cur.empty()) cur = "\\";
    rest = cur + (cur == "\\" ? "" : "\\") + rest;
  }
  // Resolve "." and ".." (never above the root).
  std::vector<std::string> parts;
  size_t start = 1;
  for (;;) {
    size_t next = rest.find('\\', start);
    std::string part =
        rest.substr(start, next == std::string::npos ? std::string::npos : next - start);
    const bool last = next == std::string::npos;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      if (last) parts.emplace_back();
    } else if (part == ".") {
      if (last) parts.emplace_back();
    } else {
      parts.push_back(part);
    }
    if (last) break;
    start = next + 1;
  }
  std::string out = std::string(1, letter) + ":";
  for (const auto& p : parts) out += "\\" + p;
  if (parts.empty()) out += "\\";
  return out;
}

int FilePicker::ErrorBox(int code) {
  return controls_.ErrorBox(code, Dos::ErrorText(code));
}

int FilePicker::BuildFileList(const std::string& specIn) {
  std::string mask = NamePart(specIn);
  if (mask.empty()) mask = "*.*";
  std::string dir = DirPart(specIn);
  const int prevDrive = dos_.CurrentDrive();
  char letter = static_cast<char>(prevDrive);
  if (dir.size() >= 2 && dir[1] == ':') {
    letter = static_cast<char>(UpperAscii(dir.substr(0, 1))[0]);
    dir = dir.substr(2);
  }
  std::string prevDir;  // the target drive's directory before the change
  // On failure go back where the previous listing was, so that the list still shown stays
  // true to the current directory; the error number is handed to the caller.
  auto fail = [&]() {
    const int code = dos_.DosErrorCode() != 0 ? dos_.DosErrorCode() : doserr::kOther;
    if (!prevDir.empty()) dos_.ChangeDir(prevDir);
    dos_.ChangeDrive(std::string(1, static_cast<char>(prevDrive)));
    return code;
  };

  dos_.ChangeDrive(std::string(1, letter));
  if (dos_.DosErrorFlag()) return fail();
  if (!dir.empty()) {
    prevDir = ExactDir(letter);
    if (dir.size() > 1 && dir.back() == '\\') dir.pop_back();
    // The directory is taken relative to the drive's own current one, as the host spells it.
    dos_.ChangeDir(dir);
    if (dos_.DosErrorFlag()) return fail();
  }
  const std::string cur = dos_.CurrentDir("");
  if (dos_.DosErrorFlag() || cur.empty()) return fail();
  const bool root = cur == "\\";
  const std::string dirPart = std::string(1, letter) + ":" + cur + (root ? "" : "\\");

  std::vector<std::string> dirs = dos_.FindDirs("*.*");
  if (dos_.DosErrorFlag() && dos_.DosErrorCode() != doserr::kFileNotFound) return fail();
  std::vector<std::string> files = dos_.FindFiles(mask);
  if (dos_.DosErrorFlag() && dos_.DosErrorCode() != doserr::kFileNotFound) return fail();

  std::vector<char> drives;
  for (char d : dos_.MountedDrives())
    if (d != letter) drives.push_back(d);
  list_.Fill(drives, root, std::move(dirs), std::move(files));
  list_.dirPart = dirPart;
  list_.mask = mask;

  field_ = dirPart + mask;
  DrawField();
  const int k = list_.driveCount;
  selection_ = k < list_.dirCount ? k + 1 : k;
  if (selection_ < 1) selection_ = 1;
  listTop_ = 1;
  DrawList();
  return 0;
}

bool FilePicker::BuildWithRetry(const std::string& spec) {
  for (;;) {
    const int code = BuildFileList(spec);
    if (code == 0) return true;
    if (ErrorBox(code) != 1) {
      result_.clear();
      return false;
    }
  }
}

// ---------------------------------------------------------------- drawing

void FilePicker::DrawField() {
  con_.PrintAt(Pad(field_, kFieldRight - kFieldLeft + 1), top_ + 2, kFieldLeft, kNormal);
}

void FilePicker::DrawButtons(bool cancelFocused) {
  const int row = bottom_ - 1;
  con_.PrintAt(std::string(1, static_cast<char>(222)), row, 25, kWhite);
  con_.PrintAt(" Open ", row, 26, cancelFocused ? kNormal : kHigh);
  con_.PrintAt(std::string(1, static_cast<char>(221)), row, 32, kDark);
  con_.PrintAt(std::string(1, static_cast<char>(222)), row, 47, kWhite);
  con_.PrintAt(" Cancel ", row, 48, cancelFocused ? kHigh : kNormal);
  con_.PrintAt(std::string(1, static_cast<char>(221)), row, 56, kDark);
}

void FilePicker::DrawList() {
  con_.Locate(top_ + 5, 7);
  int mode = 0, key = 0, row = 0, col = 0;
  controls_.FileList(list_.entries, listTop_, kListRows, kListCols, mode, key, row, col, selection_,
                     &list_.index);
}

void FilePicker::DrawFrame(const std::string& title) {
  controls_.ExplodePanel(top_, 5, bottom_, 76);
  // The title is written over the border, keeping its colours; a title too long to fit stops
  // short of the shadow.
  con_.PrintAt(("  " + title + "  ").substr(0, 46), top_, 31, 255);
  con_.PaintRect(top_ + 1, 77, bottom_, 78, kShadow);
  con_.PaintRect(bottom_ + 1, 7, bottom_ + 1, 78, kShadow);
  con_.PrintAt("File Name: ", top_ + 2, 7, kNormal);
  controls_.SunkenFrame(top_ + 1, 18, top_ + 3, 74);
  DrawField();
  DrawButtons(false);
}

// ---------------------------------------------------------------- choosing

void FilePicker::Choose(const std::string& shown, const std::string& exact) {
  // The upper-case form is the one the callers expect; it is given only when it names the
  // very same file (two host names may differ only in case).
  const std::string a = dos_.HostPath(WithoutTrailingDot(shown));
  const std::string b = dos_.HostPath(WithoutTrailingDot(exact));
  result_ = (!a.empty() && a == b) ? shown : exact;
}

FilePicker::Outcome FilePicker::Activate(bool throughList) {
  if (selection_ < 1 || selection_ > list_.Count()) return Outcome::kStay;
  const std::string& name = list_.names[selection_];
  if (selection_ > list_.dirCount) {
    const char letter = list_.dirPart[0];
    const std::string exactDir = ExactDir(letter);
    std::string shown = list_.dirPart + UpperAscii(name);
    std::string exact = exactDir + (exactDir.back() == '\\' ? "" : "\\") + name;
    // Through the list a name without an extension is marked with a final dot, so that
    // callers that add a default extension leave it alone.
    if (throughList && !HasDot(name)) {
      shown += '.';
      exact += '.';
    }
    Choose(shown, exact);
    chosenDir_ = list_.dirPart;
    return Outcome::kChosen;
  }
  std::string spec;
  if (selection_ <= list_.driveCount) {
    spec = name + list_.mask;
  } else {
    // A host name with a colon in it must not be taken for a drive.
    spec = (name.find(':') != std::string::npos ? ".\\" : "") + name + "\\" + list_.mask;
  }
  BuildWithRetry(spec);
  return Outcome::kStay;
}

FilePicker::Outcome FilePicker::TypedName() {
  std::string s = Trim(field_);
  if (!s.empty() && (s.back() == ':' || s.back() == '\\')) s += list_.mask;
  if (HasWildcard(s)) {
    BuildWithRetry(s);
    return Outcome::kStay;
  }
  // A wildcard extension ("*.*") is not added: it would make a pattern of a file name.
  const std::string ext = MaskExtension(list_.mask);
  if (!HasDot(s) && !HasWildcard(ext)) s += ext;
  for (;;) {
    if (dos_.FileExists(s)) {
      Choose(FullPath(s), FullPathExact(s));
      chosenDir_ = DirPart(FullPath(s));
      return Outcome::kChosen;
    }
    const int code = dos_.DosErrorCode();
    if (code == 0) {
      const int row = con_.CursorRow(), col = con_.CursorCol();
      con_.Locate(con_.Rows() / 2 - 1);
      controls_.MessageBox("File Not Found!", "Ok");
      con_.Locate(row, col);
      break;
    }
    if (ErrorBox(code) != 1) break;
  }
  BuildWithRetry(list_.mask);
  return Outcome::kStay;
}

std::string FilePicker::FullPathExact(const std::string& name) {
  // As FullPath, but with the directory as the host spells it.
  std::string rest = name;
  char letter = static_cast<char>(dos_.CurrentDrive());
  if (rest.size() >= 2 && rest[1] == ':') {
    letter = static_cast<char>(UpperAscii(rest.substr(0, 1))[0]);
    rest = rest.substr(2);
  }
  if (!rest.empty() && (rest[0] == '\\' || rest[0] == '/')) return FullPath(name);
  std::string dir = ExactDir(letter);
  return FullPath(dir + (dir.back() == '\\' ? "" : "\\") + rest);
}

void FilePicker::ClickRule(int row, int col, int& focus, bool& clickMoved) {
  int status, count, x, y;
  if (row >= top_ + 1 && row <= top_ + 3 && col >= 18 && col <= 74) {
    focus = kField;
  } else if (row >= top_ + 6 && row <= top_ + 15 && col >= 8 && col <= 73) {
    focus = kList;
    const int c = (col - 8) / 13, r = row - top_ - 5;
    const int e = std::min(listTop_ + c * kListRows + r - 1, list_.Count());
    if (e >= 1) selection_ = e;
  } else if (row == bottom_ - 1 && col >= 25 && col <= 32) {
    focus = kOpen;
    clickMoved = true;
    con_.MouseButtonPresses(1, status, count, x, y);
  } else if (row == bottom_ - 1 && col >= 47 && col <= 56) {
    focus = kCancel;
    clickMoved = true;
    con_.MouseButtonPresses(1, status, count, x, y);
  }
}

// ---------------------------------------------------------------- the dialog's steps

FilePicker::Outcome FilePicker::FieldStep() {
  int key = 0, row = 0, col = 0;
  con_.Locate(top_ + 2, kFieldLeft, 1);
  std::string text = field_;
  int cursor = 0;
  controls_.SelectAllField(text, kFieldLeft, kFieldRight, 0, key, row, col, cursor);
  // Compared with what the field shows: a drive, directory and mask longer than its 55 cells comes
  // back cut, and passing through the field must not turn that into a typed name.
  std::string shown = field_.substr(0, kFieldRight - kFieldLeft + 1);
  shown = TrimRight(shown);
  const bool changed = text != shown;
  if (changed) field_ = text;
  if (key == kEscape || key == kMouseRight) return Outcome::kCancelled;
  if (key == kTab || key == -scan::Down) {
    focus_ = kList;
  } else if (key == -scan::ShiftTab || key == -scan::Up) {
    focus_ = kCancel;
  } else if (key == kMouseLeft) {
    ClickRule(row, col, focus_, clickMoved_);
  }
  return changed ? TypedName() : Outcome::kStay;
}

FilePicker::Outcome FilePicker::ListStep() {
  int key = 0, row = 0, col = 0;
  con_.Locate(top_ + 5, 7, 0);
  int mode = 2;
  controls_.FileList(list_.entries, listTop_, kListRows, kListCols, mode, key, row, col, selection_,
                     &list_.index);
  if (key == kEscape || key == kMouseRight) return Outcome::kCancelled;
  if (key == kEnter) return Activate(true);
  if (key == -scan::F3) {
    PreviewSelected();
  } else if (key == kTab) {
    focus_ = kOpen;
  } else if (key == -scan::ShiftTab) {
    focus_ = kField;
  } else if (key == kMouseLeft) {
    ClickRule(row, col, focus_, clickMoved_);
  }
  return Outcome::kStay;
}

FilePicker::Outcome FilePicker::OpenStep() {
  int key = 0, row = 0, col = 0;
  con_.Locate(bottom_ - 1, 27, 1);
  if (clickMoved_) {
    clickMoved_ = false;
    key = kEnter;
  } else {
    key = con_.WaitKeyOrClick(row, col);
  }
  if (key == kEscape || key == kMouseRight) return Outcome::kCancelled;
  if (key == kEnter || key == ' ') return Activate(false);
  if (key == -scan::F3) {
    PreviewSelected();
  } else if (key == kTab || key == -scan::Down || key == -scan::Right) {
    focus_ = kCancel;
  } else if (key == -scan::ShiftTab || key == -scan::Up || key == -scan::Left) {
    focus_ = kList;
  } else if (key == kMouseLeft) {
    ClickRule(row, col, focus_, clickMoved_);
  }
  return Outcome::kStay;
}

FilePicker::Outcome FilePicker::CancelStep() {
  int key = 0, row = 0, col = 0;
  DrawButtons(true);
  con_.Locate(bottom_ - 1, 49, 1);
  if (clickMoved_) {
    clickMoved_ = false;
    con_.WaitTicks(2);
    key = kEnter;
  } else {
    key = con_.WaitKeyOrClick(row, col);
  }
  if (key == kEnter || key == ' ' || key == kEscape || key == kMouseRight) {
    return Outcome::kCancelled;
  }
  if (key == kTab || key == -scan::Down || key == -scan::Right) {
    focus_ = kField;
  } else if (key == -scan::ShiftTab || key == -scan::Up || key == -scan::Left) {
    focus_ = kOpen;
  } else if (key == kMouseLeft) {
    ClickRule(row, col, focus_, clickMoved_);
  }
  if (focus_ != kCancel) DrawButtons(false);
  return Outcome::kStay;
}

void FilePicker::PreviewSelected() {
  if (!preview_ || selection_ <= list_.dirCount || selection_ > list_.Count()) {
    con_.Bell();
    return;
  }
  std::string why;
  if (preview_(list_.dirPart + list_.names[selection_], why) || why.empty()) return;
  const int row = con_.CursorRow(), col = con_.CursorCol();
  con_.Locate(con_.Rows() / 2 - 1);
  controls_.MessageBox(why, "Ok");
  con_.Locate(row, col);
}

// ---------------------------------------------------------------- the dialog

void FilePicker::PickFile(std::string& spec, std::string& result, const std::string& title) {
  const int rows = con_.Rows();
  top_ = rows / 2 - 9;
  bottom_ = rows / 2 + 10;
  result_.clear();
  chosenDir_.clear();

  // The caller's drive and the current directory of every drive: the listing moves them, the
  // end puts them all back.
  const int callerDrive = dos_.CurrentDrive();
  std::vector<std::string> callerDirs;
  for (char d : dos_.MountedDrives()) callerDirs.push_back(ExactDir(d));
  struct Restore {
    FilePicker& p;
    const std::vector<std::string>& dirs;
    int drive;
    ~Restore() {
      for (const auto& d : dirs) p.dos_.ChangeDir(d);
      p.dos_.ChangeDrive(std::string(1, static_cast<char>(drive)));
    }
  } restore{*this, callerDirs, callerDrive};

  const int curRow = con_.CursorRow(), curCol = con_.CursorCol();
  const bool curVisible = con_.CursorVisible();
  std::vector<uint16_t> image;
  con_.SaveRect(top_, 5, bottom_ + 1, 78, image);
  con_.HideMouse();

  list_ = FileListing();
  list_.mask = NamePart(spec).empty() ? "*.*" : NamePart(spec);
  {
    const std::string cur = dos_.CurrentDir("");
    list_.dirPart = std::string(1, static_cast<char>(callerDrive)) + ":" + cur +
                    (cur.empty() || cur == "\\" ? "" : "\\");
  }
  list_.Fill({}, true, {}, {});
  field_ = spec;
  DrawFrame(title);
  DrawList();
  // A spec that cannot be listed falls back to its mask in the current directory.
  if (!BuildWithRetry(spec)) BuildFileList(list_.mask);

  focus_ = kField;
  clickMoved_ = false;
  Outcome out = Outcome::kStay;
  while (out == Outcome::kStay) {
    switch (focus_) {
      case kField: out = FieldStep(); break;
      case kList: out = ListStep(); break;
      case kOpen: out = OpenStep(); break;
      case kCancel: out = CancelStep(); break;
    }
  }

  con_.RestoreRect(top_, 5, bottom_ + 1, 78, image);
  const std::string endDir =
      out == Outcome::kChosen && !chosenDir_.empty() ? chosenDir_ : list_.dirPart;
  spec = endDir + list_.mask;
  result = out == Outcome::kChosen ? result_ : std::string();
  con_.Locate(curRow, curCol, curVisible ? 1 : 0);
  con_.ShowMouse();
}

}  // namespace tessaly
