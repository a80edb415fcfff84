#include "script/checker.h"

#include <sys/stat.h>

#include <algorithm>

namespace tessaly::script {
namespace {

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Upper(c);
  return out;
}
std::string Quoted(std::string_view s) {
  return "\"" + std::string(s) + "\"";
}

// The characters DOS allows in a name besides letters and digits (and bytes of 128 and up).
bool DosNameChar(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  if (u >= 128) return true;
  if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  for (const char* p = "!#$%&'()-@^_`{}~"; *p; ++p) {
    if (c == *p) return true;
  }
  return false;
}

bool DosPart(std::string_view part, bool last, std::string& why) {
  if (!last && (part == "." || part == "..")) return true;
  if (part.empty()) {
    why = last ? "no file name" : "an empty directory name";
    return false;
  }
  const size_t dot = part.find('.');
  const std::string_view base = part.substr(0, dot);
  const std::string_view ext = dot == std::string_view::npos ? "" : part.substr(dot + 1);
  for (char c : part) {
    if (c != '.' && !DosNameChar(c)) {
      why = Quoted(std::string(1, c)) + " is not allowed in a DOS name";
      return false;
    }
  }
  if (base.empty() || base.size() > 8) {
    why = Quoted(part) + " is not a DOS name: 1 to 8 characters before the dot";
    return false;
  }
  if (ext.find('.') != std::string_view::npos || ext.size() > 3 ||
      (dot != std::string_view::npos && ext.empty() && !last)) {
    why = Quoted(part) + " is not a DOS name: one dot and at most 3 characters after it";
    return false;
  }
  return true;
}

Finding Make(Severity s, const char* code, int column, std::string message) {
  Finding f;
  f.severity = s;
  f.code = code;
  f.column = column;
  f.message = std::move(message);
  return f;
}

// The context a line leaves for the next one.
LineContext After(const ParsedLine& p, LineContext context) {
  if (p.opensAnimation) return LineContext::kAnimationList;
  if (p.type == ParsedLine::Type::kCommand || p.type == ParsedLine::Type::kLabel) {
    return LineContext::kCommands;
  }
  return context;
}

// A line whose change can change other lines' findings: a label, a jump, an animation list's
// ends, or a command that ends a list.
bool Relates(const ParsedLine& p) {
  return p.type == ParsedLine::Type::kLabel || p.jump || p.opensAnimation || p.closesAnimation;
}

}  // namespace

const char* SeverityName(Severity s) {
  return s == Severity::kError ? "error" : "warning";
}

bool IsDosName(std::string_view name, std::string& why) {
  std::string_view rest = name;
  if (rest.size() >= 2 && rest[1] == ':') {
    const char d = Upper(rest[0]);
    if (d < 'A' || d > 'Z') {
      why = Quoted(rest.substr(0, 2)) + " is not a drive";
      return false;
    }
    rest.remove_prefix(2);
  }
  if (!rest.empty() && (rest[0] == '\\' || rest[0] == '/')) rest.remove_prefix(1);
  for (;;) {
    const size_t sep = rest.find_first_of("\\/");
    if (sep == std::string_view::npos) return DosPart(rest, true, why);
    if (!DosPart(rest.substr(0, sep), false, why)) return false;
    rest.remove_prefix(sep + 1);
  }
}

void FileIndex::NewPass() {
  ++pass_;
}

bool FileIndex::Exists(const std::string& name, std::string& why) {
  const size_t cut = name.find_last_of("\\/:");
  const std::string dir = cut == std::string::npos ? "" : name.substr(0, cut + 1);
  const std::string base = Upper(cut == std::string::npos ? name : name.substr(cut + 1));
  Resolved& r = resolved_[Upper(dir)];
  if (r.pass != pass_) {
    int err = 0;
    r.hostDir = dos_.HostPath(dir + ".", &err);
    r.error = err;
    r.pass = pass_;
  }
  if (r.error != 0) {
    why = r.error == doserr::kInvalidDrive ? "its drive is not mounted" : ErrorText(r.error);
    return false;
  }
  Directory* d = &dirs_[r.hostDir];
  if (d->pass != pass_) {
    struct stat st;
    if (stat(r.hostDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      d->error = doserr::kPathNotFound;
      d->names.clear();
      d->mtimeNs = d->ctimeNs = 0;
    } else {
      const long long m = st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
      const long long c = st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec;
      if (d->error != 0 || d->device != st.st_dev || d->inode != st.st_ino || d->mtimeNs != m ||
          d->ctimeNs != c || d->pass == 0) {
        d->names.clear();
        for (const std::string& n : dos_.FindFiles(dir + "*.*")) d->names.insert(Upper(n));
        d->error = dos_.DosErrorCode() == doserr::kFileNotFound ? 0 : dos_.DosErrorCode();
        d->device = st.st_dev;
        d->inode = st.st_ino;
        d->mtimeNs = m;
        d->ctimeNs = c;
      }
    }
    d->pass = pass_;
  }
  if (d->error != 0) {
    why = ErrorText(d->error);
    return false;
  }
  if (d->names.count(base) == 0) {
    why.clear();
    return false;
  }
  return true;
}

void Checker::ReadLine(const std::string& text, LineContext context, LineState& out) {
  // The counts follow the line's own findings as they are replaced, so that an edit that
  // relates no lines is counted without a walk over the whole script.
  Tally(out.local, -1);
  out.parsed = ParseLine(text, context);
  out.context = context;
  out.local.clear();
  const ParsedLine& p = out.parsed;
  if (text.size() > kMaxLineLength) {
    out.local.push_back(Make(
        Severity::kWarning, code::kLongLine, static_cast<int>(kMaxLineLength) + 1,
        "the line is " + std::to_string(text.size()) + " characters long; the player reads 255"));
  }
  if (p.type == ParsedLine::Type::kUnknown) {
    out.local.push_back(Make(Severity::kWarning, code::kUnknownCommand, p.keywordColumn,
                             "unknown command " + Quoted(p.keyword)));
  }
  for (const ParsedProblem& problem : p.problems) {
    switch (problem.problem) {
      case LineProblem::kNotANumber:
        out.local.push_back(
            Make(Severity::kError, code::kNotANumber, problem.column, problem.message));
        break;
      case LineProblem::kOutOfRange:
        out.local.push_back(
            Make(Severity::kWarning, code::kOutOfRange, problem.column, problem.message));
        break;
      case LineProblem::kUnknownWord:
        out.local.push_back(
            Make(Severity::kWarning, code::kUnknownWord, problem.column, problem.message));
        break;
      case LineProblem::kMissingField:
        out.local.push_back(
            Make(Severity::kWarning, code::kMissingField, problem.column, problem.message));
        break;
      case LineProblem::kExtraText:
        out.local.push_back(
            Make(Severity::kWarning, code::kExtraText, problem.column, problem.message));
        break;
    }
  }
  for (const FileReference& f : p.files) {
    std::string why;
    if (!IsDosName(f.name, why)) {
      out.local.push_back(
          Make(Severity::kError, code::kBadName, f.column,
               std::string(FileKindName(f.kind)) + " file " + Quoted(f.name) + ": " + why));
    } else if (!files_.Exists(f.name, why)) {
      out.local.push_back(Make(Severity::kError, code::kMissingFile, f.column,
                               std::string(FileKindName(f.kind)) + " file " + Quoted(f.name) +
                                   " not found" + (why.empty() ? "" : " (" + why + ")")));
    }
  }
  Tally(out.local, +1);
}

void Checker::Tally(const std::vector<Finding>& findings, int sign) {
  for (const Finding& f : findings) (f.severity == Severity::kError ? errors_ : warnings_) += sign;
}

void Checker::Check(const StringArray& lines) {
  files_.NewPass();
  lines_ = lines;
  states_.assign(lines.size(), LineState{});
  LineContext context = LineContext::kCommands;
  for (size_t i = 0; i < lines.size(); ++i) {
    ReadLine(lines[i], context, states_[i]);
    context = After(states_[i].parsed, context);
  }
  checked_ = true;
  Relate(lines);
}

void Checker::Update(const StringArray& lines) {
  if (!checked_) {
    Check(lines);
    return;
  }
  // The empty lines at the ends are left out of the comparison, so that a line inserted into a
  // script of fixed length (the editor's) shows as one line inserted, not all below it changed.
  const auto used = [](const StringArray& a) {
    size_t k = a.size();
    while (k > 0 && a[k - 1].empty()) --k;
    return k;
  };
  const size_t n = used(lines), m = used(lines_);
  size_t p = 0;
  while (p < n && p < m && lines[p] == lines_[p]) ++p;
  if (p == n && n == m) {
    Resize(lines.size());
    return;
  }
  size_t s = 0;
  while (s < n - p && s < m - p && lines[n - 1 - s] == lines_[m - 1 - s]) ++s;
  files_.NewPass();
  // Lines moved, or a label, jump or list end changed: what relates lines is worked out again.
  bool relate = n != m;
  for (size_t i = p; i < m - s; ++i) relate = relate || Relates(states_[i].parsed);
  const auto after = [this](size_t i) { return After(states_[i].parsed, states_[i].context); };
  const LineContext in = p > 0 ? after(p - 1) : LineContext::kCommands;
  const LineContext oldOut = m - s > p ? after(m - s - 1) : in;
  if (n != m) {
    states_.erase(states_.begin() + p, states_.begin() + (m - s));
    states_.insert(states_.begin() + p, n - s - p, LineState{});
    lines_.erase(lines_.begin() + p, lines_.begin() + (m - s));
    lines_.insert(lines_.begin() + p, lines.begin() + p, lines.begin() + (n - s));
  } else {
    std::copy(lines.begin() + p, lines.begin() + (n - s), lines_.begin() + p);
  }
  Resize(lines.size());
  LineContext context = in;
  for (size_t i = p; i < n - s; ++i) {
    ReadLine(lines[i], context, states_[i]);
    relate = relate || Relates(states_[i].parsed);
    context = After(states_[i].parsed, context);
  }
  // A changed context flows on to the lines below.
  if (context != oldOut) relate = true;
  Finish(lines, relate);
}

void Checker::Update(const StringArray& lines, const std::vector<int>& changed) {
  if (!checked_ || lines.size() != lines_.size()) {
    Update(lines);
    return;
  }
  std::vector<int> order(changed);
  std::sort(order.begin(), order.end());
  order.erase(std::unique(order.begin(), order.end()), order.end());
  bool relate = false, any = false;
  for (int i : order) {
    if (i < 0 || static_cast<size_t>(i) >= lines.size() || lines[i] == lines_[i]) continue;
    if (!any) files_.NewPass();
    any = true;
    LineState& st = states_[i];
    const LineContext in =
        i > 0 ? After(states_[i - 1].parsed, states_[i - 1].context) : LineContext::kCommands;
    const LineContext oldOut = After(st.parsed, st.context);
    relate = relate || Relates(st.parsed);
    lines_[i] = lines[i];
    ReadLine(lines[i], in, st);
    relate = relate || Relates(st.parsed) || After(st.parsed, in) != oldOut;
  }
  if (any) Finish(lines, relate);
}

void Checker::Resize(size_t size) {
  const size_t old = states_.size();
  for (size_t i = size; i < old; ++i) {
    Tally(states_[i].local, -1);
    Tally(states_[i].global, -1);
  }
  lines_.resize(size);
  states_.resize(size);
  for (size_t i = old; i < size; ++i) {
    states_[i].context =
        i > 0 ? After(states_[i - 1].parsed, states_[i - 1].context) : LineContext::kCommands;
  }
}

void Checker::Finish(const StringArray& lines, bool relate) {
  if (relate) {
    Relate(lines);
  }
  // Otherwise nothing that relates lines changed: the lines read again have no findings of that
  // kind, and ReadLine has counted theirs.
}

void Checker::Relate(const StringArray& lines) {
  labels_.clear();
  std::vector<int> jumps;
  LineContext context = LineContext::kCommands;
  int openLine = -1;
  for (size_t i = 0; i < states_.size(); ++i) {
    LineState& st = states_[i];
    st.global.clear();
    if (st.context != context) ReadLine(lines[i], context, st);
    const ParsedLine& p = st.parsed;
    if (p.opensAnimation) {
      if (context == LineContext::kAnimationList) {
        states_[openLine].global.push_back(
            Make(Severity::kWarning, code::kSetWithoutEnd, states_[openLine].parsed.keywordColumn,
                 Quoted(states_[openLine].parsed.keyword) + " has no End Set before line " +
                     std::to_string(i)));
      }
      openLine = static_cast<int>(i);
    } else if (p.closesAnimation) {
      if (context != LineContext::kAnimationList) {
        st.global.push_back(Make(Severity::kWarning, code::kEndWithoutSet, p.keywordColumn,
                                 "End Set without a Set Animate1 or Set Animate2 before it"));
      }
    } else if (context == LineContext::kAnimationList &&
               (p.type == ParsedLine::Type::kCommand || p.type == ParsedLine::Type::kLabel)) {
      states_[openLine].global.push_back(
          Make(Severity::kWarning, code::kSetWithoutEnd, states_[openLine].parsed.keywordColumn,
               Quoted(states_[openLine].parsed.keyword) + " has no End Set before line " +
                   std::to_string(i)));
    }
    if (p.type == ParsedLine::Type::kLabel && !p.label.empty()) {
      const auto [it, fresh] = labels_.emplace(Upper(p.label), static_cast<int>(i));
      if (!fresh) {
        st.global.push_back(Make(Severity::kError, code::kDuplicateLabel, p.labelColumn,
                                 "label " + Quoted(p.label) + " is defined on line " +
                                     std::to_string(it->second) + " already"));
      }
    }
    if (p.jump && !p.label.empty()) jumps.push_back(static_cast<int>(i));
    context = After(p, context);
  }
  if (context == LineContext::kAnimationList) {
    states_[openLine].global.push_back(
        Make(Severity::kWarning, code::kSetWithoutEnd, states_[openLine].parsed.keywordColumn,
             Quoted(states_[openLine].parsed.keyword) + " has no End Set"));
  }
  for (int i : jumps) {
    const ParsedLine& p = states_[i].parsed;
    if (labels_.count(Upper(p.label)) == 0) {
      states_[i].global.push_back(Make(Severity::kError, code::kMissingLabel, p.labelColumn,
                                       "no line defines the label " + Quoted(":" + p.label)));
    }
  }
  Count();
}

void Checker::Count() {
  errors_ = warnings_ = 0;
  for (const LineState& st : states_) {
    for (const auto* list : {&st.local, &st.global}) {
      for (const Finding& f : *list) (f.severity == Severity::kError ? errors_ : warnings_)++;
    }
  }
}

std::vector<Finding> Checker::LineFindings(int line) const {
  std::vector<Finding> out;
  if (line < 0 || static_cast<size_t>(line) >= states_.size()) return out;
  const LineState& st = states_[line];
  out = st.local;
  out.insert(out.end(), st.global.begin(), st.global.end());
  for (Finding& f : out) f.line = line;
  std::stable_sort(out.begin(), out.end(),
                   [](const Finding& a, const Finding& b) { return a.column < b.column; });
  return out;
}

std::vector<Finding> Checker::Findings() const {
  std::vector<Finding> out;
  for (size_t i = 0; i < states_.size(); ++i) {
    if (states_[i].local.empty() && states_[i].global.empty()) continue;
    std::vector<Finding> line = LineFindings(static_cast<int>(i));
    out.insert(out.end(), line.begin(), line.end());
  }
  return out;
}

bool Checker::HasFinding(int line, Severity* worst) const {
  if (line < 0 || static_cast<size_t>(line) >= states_.size()) return false;
  const LineState& st = states_[line];
  if (st.local.empty() && st.global.empty()) return false;
  if (worst) {
    *worst = Severity::kWarning;
    for (const auto* list : {&st.local, &st.global}) {
      for (const Finding& f : *list) {
        if (f.severity == Severity::kError) *worst = Severity::kError;
      }
    }
  }
  return true;
}

int Checker::NextFindingLine(int from, bool forward) const {
  const int n = static_cast<int>(states_.size());
  if (n == 0) return 0;
  for (int k = 1; k <= n; ++k) {
    int i = forward ? from + k : from - k;
    i = ((i % n) + n) % n;
    if (HasFinding(i)) return i;
  }
  return 0;
}

int Checker::LabelLine(const std::string& label) const {
  const auto it = labels_.find(Upper(label));
  return it == labels_.end() ? 0 : it->second;
}

const ParsedLine* Checker::Parsed(int line) const {
  if (line < 0 || static_cast<size_t>(line) >= states_.size()) return nullptr;
  return &states_[line].parsed;
}

}  // namespace tessaly::script
