// The script language as this program writes it: one row per command form (its keyword and
// the fields that follow), and a parser that reads one line into its form, its fields, the
// files it names, and the label it defines or jumps to.
//
// Keywords match case-blind; a blank in a keyword matches any run of blanks. The forms are
// those the menus write; the player knows more, so a line that starts with no known keyword is
// only "unknown", never wrong. A field the menus leave for the user to type (Delay's number,
// the text after Print @) is free text, and a template line as the menus write it (GOTO :,
// Print @ 20,30 ") parses without a problem.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly::script {

// What a file a line names is for.
enum class FileKind : uint8_t {
  kPicture,    // SHOW @, Put @, PFloat, Tile, Explode @, Scale @ (.PCX or .GIF)
  kPalette,    // PAL (a picture whose palette is taken)
  kAnimation,  // a file line between Set Animate1/2 and End Set (a picture, one frame)
  kFont,       // FONT (.FNT)
  kText,       // SCROLL, READ (.TXT or any)
  kSound,      // SBPlay, XBPlay, LBPlay (digitised sound, .VOC)
  kMusic,      // XPlay (.MUS), CMFPlay (.CMF)
};
// "picture", "palette", "animation frame", "font", "text", "sound", "music".
const char* FileKindName(FileKind kind);

// One file a line names.
struct FileReference {
  int column = 0;    // 1-based column of its first character
  std::string name;  // as written (a DOS name, maybe with a drive and directories)
  FileKind kind = FileKind::kPicture;
  friend bool operator==(const FileReference&, const FileReference&) = default;
};

// Where a line stands: inside an animation file list (between Set Animate1/2 and End Set) a
// line that is not a command is the name of a frame.
enum class LineContext : uint8_t { kCommands, kAnimationList };

// The files a line names, with their kind and column, in the order they appear (empty for a
// line that names none). This is what a key that opens "the file on this line" asks.
std::vector<FileReference> FileReferences(std::string_view line,
                                          LineContext context = LineContext::kCommands);

// The context of line `index` of a script (lines[0] counts as a line like any other): inside
// an animation list when the nearest Set Animate1/2 or End Set above it is a Set Animate and no
// other command stands between them.
LineContext ContextOf(const std::vector<std::string>& lines, size_t index);

// ---- The parser, for the checker ----

// What a field of a form holds.
enum class FieldType : uint8_t {
  kX,          // a column on the 640 x 480 screen, 0..639
  kY,          // a row on it, 0..479
  kNumber,     // any whole number
  kFade,       // fade effect 0..39
  kClear,      // clear effect 1..30
  kColour,     // colour 0..15
  kAttribute,  // colour chart attribute 0..127
  kVariable,   // $N
  kFile,       // a file (its kind in the form)
  kWord,       // one word of a fixed list (fill style, font style, ...)
  kLabel,      // :NAME
  kText,       // the rest of the line, free
};

// A problem the parser sees within one line, before any file or label is looked up.
enum class LineProblem : uint8_t {
  kNotANumber,    // a number field holds something else
  kOutOfRange,    // a number outside its list's range (fade, clear, colour, position)
  kUnknownWord,   // a word field that is not one of its list's entries
  kMissingField,  // the line ends before a field the form needs
  kExtraText,     // text after the last field of a complete form
};

struct ParsedProblem {
  LineProblem problem;
  int column;           // 1-based
  std::string message;  // for the user
};

struct ParsedLine {
  enum class Type : uint8_t {
    kEmpty,    // blank
    kCommand,  // a known form
    kLabel,    // :NAME
    kFrame,    // a file line of an animation list
    kUnknown,  // a first word that no form has
  };
  Type type = Type::kEmpty;
  int keywordColumn = 0;  // 1-based column of the keyword (or of the label's colon)
  std::string keyword;    // the keyword as the form spells it ("SHOW @"); the first word if unknown
  bool opensAnimation = false;   // Set Animate1 / Set Animate2
  bool closesAnimation = false;  // End Set
  std::string label;             // the label defined (kLabel) or jumped to; "" for none
  int labelColumn = 0;           // column of the label's first character
  bool jump = false;             // the line jumps to `label`
  std::vector<FileReference> files;
  std::vector<ParsedProblem> problems;
};

// Parses one line in its context.
ParsedLine ParseLine(std::string_view line, LineContext context = LineContext::kCommands);

// The keywords of every form, as the form table spells them (for the help and the tests).
std::vector<std::string> Keywords();

}  // namespace tessaly::script
