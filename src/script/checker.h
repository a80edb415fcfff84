// The checker: a script's lines in, findings out (line, column, severity, a stable code and a
// message). Files are looked up through the drives, as the editor and the player see them;
// labels and animation lists across the whole script.
//
// A Checker keeps what it found per line, so that after an edit only the lines that changed
// are read again (and, when a label or an animation list changed, the lines that depend on
// it). Line numbers are the indices of the array given: element 0 is line 0, so a caller
// whose lines start at 1 (the editor's script) passes its array as it is, and a caller with a
// plain list puts an empty element in front.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "dos/dos.h"
#include "script/language.h"

namespace tessaly::script {

enum class Severity : uint8_t { kError, kWarning };
const char* SeverityName(Severity s);  // "error", "warning"

struct Finding {
  int line = 0;
  int column = 0;  // 1-based
  Severity severity = Severity::kWarning;
  const char* code = "";  // stable, one of the codes below
  std::string message;
};

// The codes. Errors: the script will stop the player or misbehave. Warnings: worth a look.
namespace code {
inline constexpr const char* kMissingFile = "missing-file";        // error
inline constexpr const char* kBadName = "bad-name";                // error: not a DOS 8.3 name
inline constexpr const char* kMissingLabel = "missing-label";      // error
inline constexpr const char* kDuplicateLabel = "duplicate-label";  // error
inline constexpr const char* kNotANumber = "not-a-number";         // error
inline constexpr const char* kUnknownCommand = "unknown-command";  // warning
inline constexpr const char* kOutOfRange = "out-of-range";         // warning
inline constexpr const char* kUnknownWord = "unknown-word";        // warning
inline constexpr const char* kMissingField = "missing-field";      // warning
inline constexpr const char* kExtraText = "extra-text";            // warning
inline constexpr const char* kLongLine = "long-line";              // warning: over 255 characters
inline constexpr const char* kEndWithoutSet = "end-without-set";   // warning
inline constexpr const char* kSetWithoutEnd = "set-without-end";   // warning
}  // namespace code

// The longest line the player reads whole.
inline constexpr size_t kMaxLineLength = 255;

// True when name is a DOS name: an optional drive "X:", directories and a file name separated
// by "\" (or "/"), each part 1..8 characters with an optional extension of 1..3, none of the
// characters DOS refuses. Otherwise false with the reason.
bool IsDosName(std::string_view name, std::string& why);

// Whether files exist, through the drives. Each directory is read once and kept; within one
// pass it is trusted, and a new pass looks at its times again (one stat) before trusting it.
class FileIndex {
 public:
  explicit FileIndex(Dos& dos) : dos_(dos) {}
  void NewPass();
  // True when the file exists on the drives (any case); else false, with the reason in why
  // when it is more than the name missing from its directory (a drive, a directory).
  bool Exists(const std::string& name, std::string& why);

 private:
  struct Directory {
    dev_t device = 0;
    ino_t inode = 0;
    long long mtimeNs = 0, ctimeNs = 0;
    unsigned pass = 0;
    int error = 0;                          // of the listing: 0, 76 path not found, ...
    std::unordered_set<std::string> names;  // upper case
  };
  // The directory part of a name, as resolved this pass: its host path ("" when unmapped).
  struct Resolved {
    std::string hostDir;
    int error = 0;
    unsigned pass = 0;
  };
  Dos& dos_;
  unsigned pass_ = 1;
  std::unordered_map<std::string, Resolved> resolved_;  // by the directory as written, upper case
  std::unordered_map<std::string, Directory> dirs_;     // by host path
};

class Checker {
 public:
  explicit Checker(Dos& dos) : files_(dos) {}

  // Reads every line again, and looks at every directory again.
  void Check(const StringArray& lines);
  // Brings the findings up to date with lines after an edit: the lines that differ from those
  // last checked are read again, the rest keep their findings (moved with them when lines were
  // inserted or deleted). The first call checks everything.
  void Update(const StringArray& lines);
  // The same when only the lines at the indices of changed can differ (a list that may hold
  // more, in any order, with repeats) and the script kept its length: those lines alone are
  // compared.
  void Update(const StringArray& lines, const std::vector<int>& changed);

  // Every finding, by line, then column.
  std::vector<Finding> Findings() const;
  // The findings of one line (empty past the end).
  std::vector<Finding> LineFindings(int line) const;
  // True when line has a finding; the worst severity in worst.
  bool HasFinding(int line, Severity* worst = nullptr) const;
  // False until the first Check or Update.
  bool Checked() const { return checked_; }
  int ErrorCount() const { return errors_; }
  int WarningCount() const { return warnings_; }
  // The line of the next (forward) or previous finding after/before from, wrapping round;
  // 0 when there is none.
  int NextFindingLine(int from, bool forward) const;
  // The line that defines label (case-blind); 0 when none.
  int LabelLine(const std::string& label) const;
  // The parsed line as last checked.
  const ParsedLine* Parsed(int line) const;

 private:
  struct LineState {
    ParsedLine parsed;
    LineContext context = LineContext::kCommands;
    std::vector<Finding> local;   // from the line alone (its fields, its files, its length)
    std::vector<Finding> global;  // from labels and animation lists
  };
  void ReadLine(const std::string& text, LineContext context, LineState& out);
  // Adds (sign 1) or takes away (sign -1) findings from the counts.
  void Tally(const std::vector<Finding>& findings, int sign);
  // Labels, jumps and animation lists over the whole script, from the lines as read; lines
  // whose context changed are read again.
  void Relate(const StringArray& lines);
  void Count();
  // The lines and their states sized as the script, a new line's context following the last.
  void Resize(size_t size);
  // After lines were read again: related anew, or only counted.
  void Finish(const StringArray& lines, bool relate);

  FileIndex files_;
  StringArray lines_;  // as last checked
  std::vector<LineState> states_;
  std::unordered_map<std::string, int> labels_;  // upper-case name -> first line defining it
  int errors_ = 0, warnings_ = 0;
  bool checked_ = false;
};

}  // namespace tessaly::script
