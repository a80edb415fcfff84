#include "script/language.h"

#include <array>

#include "script/command_lists.h"

namespace tessaly::script {
namespace {

// A form's fields, one character each, in the order they follow the keyword:
//   x y   a column (0..639) and a row (0..479) of the screen
//   n     a whole number          f  fade effect 0..39     c  clear effect 1..30
//   k     colour 0..15            a  chart attribute 0..127
//   v     a variable $N           F  the form's file       w  a word of the form's list
//   l     a jump's :LABEL         t  free text to the end of the line
//   ' '   one or more blanks      ,  a comma (blanks around it allowed)
//   ?     what follows may be left out: the menus write the line up to here and the user goes
//         on typing
enum Flags : uint8_t {
  kOpens = 1,   // Set Animate1/2: a file list follows
  kCloses = 2,  // End Set
  kIf = 4,      // IF ... GOTO :LABEL: the condition is free text up to GOTO
};

using WordList = const std::vector<std::string>& (*)();

struct Form {
  const char* keyword;
  const char* fields;
  FileKind kind = FileKind::kPicture;  // of the F field
  WordList words = nullptr;            // of the w field
  uint8_t flags = 0;
};

// Entries of a list dialog as the words a line holds: trimmed.
std::vector<std::string> Trimmed(const EntryList& list) {
  std::vector<std::string> out;
  for (const std::string& e : list) {
    size_t end = e.find_last_not_of(' ');
    out.push_back(e.substr(0, end == std::string::npos ? 0 : end + 1));
  }
  return out;
}
const std::vector<std::string>& FillWords() {
  static const std::vector<std::string> k = Trimmed(FillStyles());
  return k;
}
const std::vector<std::string>& StyleWords() {
  static const std::vector<std::string> k = Trimmed(FontStyles());
  return k;
}
const std::vector<std::string>& CursorWords() {
  static const std::vector<std::string> k = Trimmed(MouseCursorStyles());
  return k;
}
// What CPrint @ prints: the entries "CPrint X" of the count commands, without "CPrint ".
const std::vector<std::string>& CountWords() {
  static const std::vector<std::string> k = [] {
    std::vector<std::string> out;
    for (const std::string& e : Trimmed(CountCommandEntries())) {
      if (e.rfind("CPrint ", 0) == 0) out.push_back(e.substr(7));
    }
    return out;
  }();
  return k;
}

constexpr FileKind kPic = FileKind::kPicture;

// Every form the menus write. The screen modes are added from their list.
const Form kForms[] = {
    // Effects
    {"SHOW @", "x,y F f", kPic},
    {"CLR", "k,c,x,y,x,y"},
    {"Set Animate1", "", kPic, nullptr, kOpens},
    {"Set Animate2", "", kPic, nullptr, kOpens},
    {"End Set", "", kPic, nullptr, kCloses},
    {"Put @", "x,y F", kPic},
    {"Animate1", "x,y,x,y,n,n"},
    {"Animate2", "x,y,x,y,n,n"},
    {"PFloat", "x,y,x,y,n,n,F", kPic},
    {"TFloat", "x,y,x,y,n,n?,t"},
    {"Kill Animate", ""},
    {"KeyColor", "?t"},
    {"Do Loop", ""},
    {"Loop", "?t"},
    {"PixNum", "?t"},
    {"FXDelay", "?t"},
    {"Delay", "?t"},
    {"Pause", "?t"},
    {"Sleep", "?t"},
    {"Wait", "?t"},
    {"Run", "?t"},
    {"TRun", "?t"},
    {"Shell", "?t"},
    {"Stop", "?t"},
    {"EscKey On", ""},
    {"EscKey Off", ""},
    {"Shake", "?t"},
    {"Flash", "?t"},
    {"Paint", "?t"},
    {"Kalid", "?t"},
    {"Pattern", "?t"},
    {"Crwlat", "?t"},
    {"Crawl", "?t"},
    {"Type @", "x,y? t"},
    {"SType @", "x,y? t"},
    {"$Type @", "x,y? t"},
    {"Logo At", "x,y"},
    {"Logo ,", "?t"},
    {"Logo1 ,", "?t"},
    {"Logo2 ,", "?t"},
    {"Explode @", "x,y F n", kPic},
    {"Scale @", "x,y F n", kPic},
    {"Date @", "x,y"},
    {"Time1 @", "x,y n"},
    {"Time2 @", "x,y n"},
    // Screen
    {"COLOR", "a"},
    {"PAL", "F", FileKind::kPalette},
    {"EPAL", "?t"},
    {"VPAL", "?t"},
    {"Box", "?t"},
    {"Circle", "?t"},
    {"Fill", "w", kPic, FillWords},
    {"Tile", "x,y,x,y,F", kPic},
    {"INPUT", "?t"},
    {"IF", "?l", kPic, nullptr, kIf},
    {"RETURN", "?l"},
    {"GOTO", "l"},
    {"TCount", ""},
    {"FCount", ""},
    {"ReSet", ""},
    {"CPrint @", "x,y w", kPic, CountWords},
    // Fonts
    {"FONT", "F", FileKind::kFont},
    {"FONT ROM8", ""},
    {"FONT ROM14", ""},
    {"FONT ROM16", ""},
    {"Textfade", "c"},
    {"Print @", "x,y? t"},
    {"Style", "w", kPic, StyleWords},
    {"Rotate", "?t"},
    {"SCROLL", "x,y,x,y,F", FileKind::kText},
    {"Get @", "x,y v"},
    {"$Print @", "x,y v"},
    {"$SPrint @", "x,y v"},
    {"$Size", "n"},
    {"READ", "F", FileKind::kText},
    {"Save", "v"},
    {"$ =", "?t"},
    // Sound
    {"SBPlay", "F", FileKind::kSound},
    {"XBPlay", "F", FileKind::kSound},
    {"LBPlay", "F n", FileKind::kSound},
    {"XPlay", "F", FileKind::kMusic},
    {"CMFPlay", "F", FileKind::kMusic},
    {"KillXB", ""},
    {"KillXP", ""},
    {"CMFKill", ""},
    {"Blaster On", ""},
    {"Blaster Off", ""},
    {"Play", "?t"},
    {"Sound", "?t"},
    // Mouse
    {"Mouse On", ""},
    {"Mouse Off", ""},
    {"Mouse At", "?t"},
    {"MouseIn", "x,y,x,y"},
    {"Mouse Set", "w,n", kPic, CursorWords},
};

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}
bool IsAlnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
bool SameCaseBlind(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Upper(a[i]) != Upper(b[i])) return false;
  }
  return true;
}

// The form table, with the screen modes, indexed by the first letter of the keyword.
struct FormIndex {
  std::vector<std::string> modes;  // owns the screen modes' keywords
  std::vector<Form> forms;
  std::array<std::vector<const Form*>, 256> byFirst;
  FormIndex() {
    modes = Trimmed(ScreenModes());
    forms.assign(std::begin(kForms), std::end(kForms));
    for (const std::string& m : modes) forms.push_back({m.c_str(), ""});
    for (const Form& f : forms) {
      byFirst[static_cast<unsigned char>(Upper(f.keyword[0]))].push_back(&f);
    }
  }
};
const FormIndex& Index() {
  static const FormIndex k;
  return k;
}

// The length of line matched by keyword at pos, or 0. A blank of the keyword matches a run
// of blanks; a keyword that ends in a letter or digit must not run on into another.
size_t MatchKeyword(std::string_view line, size_t pos, const char* keyword) {
  size_t i = pos;
  const char* k = keyword;
  for (; *k; ++k) {
    if (*k == ' ') {
      if (i >= line.size() || !IsBlank(line[i])) return 0;
      while (i < line.size() && IsBlank(line[i])) ++i;
    } else {
      if (i >= line.size() || Upper(line[i]) != Upper(*k)) return 0;
      ++i;
    }
  }
  if (IsAlnum(k[-1]) && i < line.size() && IsAlnum(line[i])) return 0;
  return i - pos;
}

const Form* FindForm(std::string_view line, size_t pos, size_t& length) {
  const Form* best = nullptr;
  length = 0;
  for (const Form* f : Index().byFirst[static_cast<unsigned char>(Upper(line[pos]))]) {
    const size_t n = MatchKeyword(line, pos, f->keyword);
    if (n > length) {
      length = n;
      best = f;
    }
  }
  return best;
}

struct Range {
  long lo, hi;
  const char* what;
};
bool RangeOf(char field, Range& r) {
  switch (field) {
    case 'x': r = {0, 639, "a column of the 640 x 480 screen (0..639)"}; return true;
    case 'y': r = {0, 479, "a row of the 640 x 480 screen (0..479)"}; return true;
    case 'f': r = {0, 39, "a fade effect (0..39)"}; return true;
    case 'c': r = {1, 30, "a clear effect (1..30)"}; return true;
    case 'k': r = {0, 15, "a colour (0..15)"}; return true;
    case 'a': r = {0, 127, "a colour of the chart (0..127)"}; return true;
    default: return false;
  }
}

// A whole number: an optional sign, then digits. Far too many digits still count as a number
// (out of every range).
bool ParseNumber(std::string_view token, long& value) {
  size_t i = 0;
  bool negative = false;
  if (i < token.size() && (token[i] == '-' || token[i] == '+')) negative = token[i++] == '-';
  if (i == token.size()) return false;
  long v = 0;
  for (; i < token.size(); ++i) {
    if (token[i] < '0' || token[i] > '9') return false;
    if (v < 100000000) v = v * 10 + (token[i] - '0');
  }
  value = negative ? -v : v;
  return true;
}

std::string Quoted(std::string_view s) {
  return "\"" + std::string(s) + "\"";
}

class LineParser {
 public:
  LineParser(std::string_view line, ParsedLine& out) : line_(line), out_(out) {
    end_ = line_.size();
    while (end_ > 0 && IsBlank(line_[end_ - 1])) --end_;
  }

  void Parse(LineContext context) {
    size_t pos = 0;
    while (pos < end_ && IsBlank(line_[pos])) ++pos;
    if (pos == end_) return;
    out_.keywordColumn = Column(pos);
    if (line_[pos] == ':') {
      out_.type = ParsedLine::Type::kLabel;
      out_.keyword = ":";
      const size_t start = pos + 1;
      out_.label = std::string(Token(start, false));
      out_.labelColumn = Column(start);
      return;
    }
    size_t length = 0;
    const Form* form = FindForm(line_, pos, length);
    if (!form) {
      const std::string_view word = Token(pos, false);
      if (context == LineContext::kAnimationList) {
        out_.type = ParsedLine::Type::kFrame;
        out_.files.push_back({Column(pos), std::string(word), FileKind::kAnimation});
        pos_ = pos + word.size();
        ExpectEnd();
      } else {
        out_.type = ParsedLine::Type::kUnknown;
        out_.keyword = std::string(word);
      }
      return;
    }
    out_.type = ParsedLine::Type::kCommand;
    out_.keyword = form->keyword;
    out_.opensAnimation = (form->flags & kOpens) != 0;
    out_.closesAnimation = (form->flags & kCloses) != 0;
    form_ = form;
    pos_ = pos + length;
    if (form->flags & kIf) {
      // The condition runs up to the word GOTO; an IF of another shape is left alone.
      const size_t gotoAt = FindGoto(pos_);
      if (gotoAt == std::string_view::npos) return;
      pos_ = gotoAt + 4;
    }
    Fields(form->fields);
  }

 private:
  int Column(size_t pos) const { return static_cast<int>(pos) + 1; }

  // The run from pos up to a blank (and a comma when stopAtComma), within the trimmed line.
  std::string_view Token(size_t pos, bool stopAtComma) const {
    size_t e = pos;
    while (e < end_ && !IsBlank(line_[e]) && !(stopAtComma && line_[e] == ',')) ++e;
    return line_.substr(pos, e - pos);
  }

  size_t FindGoto(size_t from) const {
    for (size_t i = from; i + 4 <= end_; ++i) {
      if (!IsBlank(line_[i - 1]) || !SameCaseBlind(line_.substr(i, 4), "GOTO")) continue;
      if (i + 4 == end_ || IsBlank(line_[i + 4]) || line_[i + 4] == ':') return i;
    }
    return std::string_view::npos;
  }

  void Problem(LineProblem p, size_t pos, std::string message) {
    out_.problems.push_back({p, Column(pos), std::move(message)});
  }

  void ExpectEnd() {
    while (pos_ < end_ && IsBlank(line_[pos_])) ++pos_;
    if (pos_ < end_) {
      Problem(LineProblem::kExtraText, pos_,
              "text after the end of the command: " + Quoted(line_.substr(pos_, end_ - pos_)));
    }
  }

  void Fields(const char* fields) {
    bool optional = false;
    // Between the keyword and the first field any blanks (or none, after "Logo ,").
    while (pos_ < end_ && IsBlank(line_[pos_])) ++pos_;
    for (const char* f = fields; *f; ++f) {
      if (*f == '?') {
        optional = true;
        continue;
      }
      if (pos_ >= end_) {
        if (!optional) {
          Problem(LineProblem::kMissingField, end_,
                  Quoted(form_->keyword) + " needs " + Needs(f) + " here");
        }
        return;
      }
      if (*f == ' ') {
        if (!IsBlank(line_[pos_])) {
          Problem(LineProblem::kMissingField, pos_, "a blank is missing before " + Needs(f + 1));
          return;
        }
        while (pos_ < end_ && IsBlank(line_[pos_])) ++pos_;
        continue;
      }
      if (*f == ',') {
        const size_t after = pos_;
        while (pos_ < end_ && IsBlank(line_[pos_])) ++pos_;
        if (pos_ >= end_ || line_[pos_] != ',') {
          Problem(LineProblem::kMissingField, after, "a comma is missing before " + Needs(f + 1));
          return;
        }
        ++pos_;
        while (pos_ < end_ && IsBlank(line_[pos_])) ++pos_;
        continue;
      }
      if (!Field(*f)) return;
    }
    ExpectEnd();
  }

  // What a field is, for a message.
  std::string Needs(const char* f) const {
    while (*f == ' ' || *f == ',' || *f == '?') ++f;
    switch (*f) {
      case 'x': return "a column";
      case 'y': return "a row";
      case 'n': return "a number";
      case 'f': return "a fade effect";
      case 'c': return "a clear effect";
      case 'k': return "a colour";
      case 'a': return "a colour";
      case 'v': return "a variable ($N)";
      case 'F': return std::string("a ") + FileKindName(form_->kind) + " file";
      case 'w': return "a word of its list";
      case 'l': return "a label (:NAME)";
      default: return "more";
    }
  }

  // Reads one field at pos_; false when the rest of the line cannot be read as the form.
  bool Field(char f) {
    const size_t start = pos_;
    if (f != 't' && f != 'l' && line_[pos_] == ',') {
      Problem(LineProblem::kMissingField, pos_, Needs(&f) + " is missing before the comma");
      return false;
    }
    switch (f) {
      case 't': pos_ = end_; return true;
      case 'l': {
        if (line_[pos_] != ':') {
          Problem(LineProblem::kMissingField, pos_, "a label (:NAME) is expected here");
          return false;
        }
        const std::string_view name = Token(pos_ + 1, false);
        out_.jump = true;
        out_.label = std::string(name);
        out_.labelColumn = Column(pos_ + 1);
        pos_ += 1 + name.size();
        return true;
      }
      case 'F': {
        const std::string_view name = Token(pos_, true);
        out_.files.push_back({Column(start), std::string(name), form_->kind});
        pos_ += name.size();
        return true;
      }
      case 'w': {
        const std::string_view word = Token(pos_, true);
        pos_ += word.size();
        for (const std::string& w : form_->words()) {
          if (SameCaseBlind(w, word)) return true;
        }
        std::string list;
        for (const std::string& w : form_->words()) list += (list.empty() ? "" : ", ") + w;
        Problem(LineProblem::kUnknownWord, start,
                Quoted(word) + " is not one of " + form_->keyword + "'s words (" + list + ")");
        return true;
      }
      case 'v': {
        const std::string_view token = Token(pos_, true);
        pos_ += token.size();
        long value = 0;
        if (token[0] != '$' || (token.size() > 1 && !ParseNumber(token.substr(1), value))) {
          Problem(LineProblem::kNotANumber, start,
                  Quoted(token) + " is not a variable ($ and a number)");
        }
        return true;
      }
      default: {
        const std::string_view token = Token(pos_, true);
        pos_ += token.size();
        long value = 0;
        if (!ParseNumber(token, value)) {
          Problem(LineProblem::kNotANumber, start, Quoted(token) + " is not a number");
          return true;
        }
        Range r{};
        if (RangeOf(f, r) && (value < r.lo || value > r.hi)) {
          Problem(LineProblem::kOutOfRange, start, std::string(token) + " is outside " + r.what);
        }
        return true;
      }
    }
  }

  std::string_view line_;
  ParsedLine& out_;
  size_t end_ = 0;  // the line without its trailing blanks
  size_t pos_ = 0;
  const Form* form_ = nullptr;
};

}  // namespace

const char* FileKindName(FileKind kind) {
  switch (kind) {
    case FileKind::kPicture: return "picture";
    case FileKind::kPalette: return "palette";
    case FileKind::kAnimation: return "animation frame";
    case FileKind::kFont: return "font";
    case FileKind::kText: return "text";
    case FileKind::kSound: return "sound";
    case FileKind::kMusic: return "music";
  }
  return "file";
}

ParsedLine ParseLine(std::string_view line, LineContext context) {
  ParsedLine out;
  LineParser(line, out).Parse(context);
  return out;
}

std::vector<FileReference> FileReferences(std::string_view line, LineContext context) {
  return ParseLine(line, context).files;
}

LineContext ContextOf(const std::vector<std::string>& lines, size_t index) {
  for (size_t j = index; j-- > 0;) {
    const ParsedLine p = ParseLine(lines[j]);
    if (p.type == ParsedLine::Type::kEmpty || p.type == ParsedLine::Type::kUnknown) continue;
    return p.opensAnimation ? LineContext::kAnimationList : LineContext::kCommands;
  }
  return LineContext::kCommands;
}

std::vector<std::string> Keywords() {
  std::vector<std::string> out;
  for (const Form& f : Index().forms) out.push_back(f.keyword);
  return out;
}

}  // namespace tessaly::script
