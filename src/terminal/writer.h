// The terminal's output side: a diffing writer that keeps what the terminal shows and brings it
// to the cell grid with the cheapest sequence the terminal's terminfo entry offers.
//
// It keeps the colour state, the cursor position, the scroll region and the left/right margins
// between frames; it moves rows with the terminal's own scrolling where the console scrolled a
// block, shifts rows sideways with delete/insert character, erases blank runs where the entry
// says erasing uses the background colour (bce), and repeats runs where the entry has rep. A
// frame is appended to a string that the caller writes out with one write().
//
// Cells outside the 80 x R screen always show the terminal's default background: no operation
// that could fill them with a colour is used while they exist, and a clear happens with the
// colours reset.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "console/screen.h"

namespace tessaly {

// The capabilities the writer uses, read from a terminfo entry (padding removed). An empty
// string is a capability the entry does not list.
struct TerminalCaps {
  std::string cup, hpa, vpa, cuf, cuf1, cub, cub1, cud, cuu, cr, sc, rc;
  std::string el, ech, ich, dch, rep, csr, indn, ind, rin, ri;
  std::string clear, sgr0, bold, blink, rev, smul, setaf, setab;
  std::string smcup, rmcup, civis, cnorm, ss, se, smacs, rmacs, enacs, acsc;
  std::string u7;  // the request for the cursor's position
  bool am = false, xenl = false, bce = false;
  int colors = -1;

  // Reads the entry for term ($TERM when nullptr). False with a message when there is none.
  static bool Load(const char* term, int fd, TerminalCaps& caps, std::string& error);

  // A parameterised capability with its parameters filled in; "" when cap is empty.
  static std::string Format(const std::string& cap, int p1, int p2 = 0);
};

// A parameterised capability, expanded without terminfo's interpreter where its expansion is
// text with the parameters in it as decimal numbers (nearly all the writer uses): the writer
// counts and expands moves many times a frame. Any other kind is left to terminfo.
class ParamString {
 public:
  ParamString() = default;
  explicit ParamString(const std::string& cap);

  bool empty() const { return cap_.empty(); }
  // The expansion's length, and the expansion appended to out.
  size_t Size(int p1, int p2 = 0) const {
    // Moves are weighed many times a frame: most capabilities hold each parameter once, of a
    // digit or two.
    if (simple_) {
      const unsigned v1 = static_cast<unsigned>(p1 + offset1_);
      const unsigned v2 = static_cast<unsigned>(p2 + offset2_);
      if (v1 < 100 && v2 < 100)
        return textSize_ + has1_ * (1 + (v1 >= 10)) + has2_ * (1 + (v2 >= 10));
    }
    return FullSize(p1, p2);
  }
  void Append(std::string& out, int p1, int p2 = 0) const;
  // Whether the expansion is done here (for tests).
  bool Compiled() const { return compiled_; }

 private:
  // At most this many numbers, and this long an expansion, are expanded here.
  static constexpr int kMaxNumbers = 4;
  static constexpr size_t kMaxExpansion = 96;
  struct Slot {
    uint8_t param = 0;   // 1 or 2
    uint8_t at = 0;      // where in text_ the number goes
    int16_t offset = 0;  // added to the parameter (%i)
  };
  static size_t DecimalSize(int v) {
    if (v >= 0 && v < 10) return 1;
    if (v >= 0 && v < 100) return 2;
    return LongDecimalSize(v);
  }
  static size_t LongDecimalSize(int v);
  size_t FullSize(int p1, int p2) const;
  int Number(int i, int p1, int p2) const {
    return (slots_[i].param == 1 ? p1 : p2) + slots_[i].offset;
  }
  bool Matches(int p1, int p2) const;
  const std::string& Expanded(int p1, int p2) const;
  std::string cap_;
  bool compiled_ = false;
  std::string text_;  // the expansion's text without its numbers
  size_t textSize_ = 0;
  int numbers_ = 0;
  Slot slots_[kMaxNumbers];
  // Each parameter at most once: whether it is there, and its offset.
  bool simple_ = false;
  unsigned has1_ = 0, has2_ = 0;
  int offset1_ = 0, offset2_ = 0;
  mutable std::unordered_map<uint64_t, std::string> expanded_;  // terminfo's, where not compiled
};

// How glyphs reach the terminal: as UTF-8, or in a locale of one byte per character, where
// frame and block characters go through the terminal's line-drawing set and the rest as the
// nearest character of the set (Latin-1) or an ASCII stand-in.
enum class GlyphSet { kUtf8, kLatin1, kAscii };

// The glyph set for a locale's character set name (nl_langinfo(CODESET)).
GlyphSet GlyphSetOf(const std::string& codeset);

struct WriterOptions {
  bool mono = false;  // the monochrome look (also chosen where the terminal has < 8 colours)
  GlyphSet glyphs = GlyphSet::kUtf8;
};

class TerminalWriter {
 public:
  TerminalWriter(TerminalCaps caps, WriterOptions options);

  // The terminal's size; what it shows is unknown afterwards.
  void SetSize(int rows, int columns);
  // The terminal answered that it has left/right margins (DECLRMM).
  void SetHasMargins(bool has) { hasMargins_ = has; }
  bool HasMargins() const { return hasMargins_; }
  // The question whether, after a character printed in the terminal's last column, a move up or
  // down leaves the cursor in that column (printing there may leave it waiting to wrap, or in
  // the next row): bytes that print there, move down and ask for the cursor's position, for the
  // present size; "" where the entry cannot ask. What it prints is cleared by the next frame.
  std::string LastColumnProbe();
  // The terminal's answer to the question, its cursor's row and column.
  void NoteCursorReport(int row, int col);
  bool LastColumnKept() const { return lastColumnKept_; }
  // What the terminal shows is unknown (it was handed to another program, or resized): the next
  // frame clears it and draws everything.
  void Invalidate();

  // Appends the bytes that make the terminal show screen (cells and text cursor); nothing when
  // it already does. Uses the screen's block moves; the caller clears them afterwards.
  void Frame(const Screen& screen, std::string& out);
  // Appends a cleared terminal with one line of text at the top left (the "too small" notice).
  void Notice(const std::string& text, std::string& out);

  // Appends a cleared terminal with one line of text in the colours of attr, for the terminal
  // in its normal mode (nothing of the writer's state is used or changed).
  void PlainNote(const std::string& text, int attr, std::string& out) const;

  // What takes the terminal at the start and gives it back at the end (scroll region and
  // margins reset, attributes off, cursor shown in its normal shape, the normal screen). The
  // restore string is valid for the current size.
  std::string StartString() const;
  std::string RestoreString() const;

  // The bytes that draw a code page 437 character, and whether they are of the line-drawing
  // set (for tests of what a terminal shows).
  const std::string& GlyphBytes(uint8_t ch) const { return glyph_[ch]; }
  bool DrawnWithLineDrawing(uint8_t ch) const { return acs_[ch]; }

  bool SixteenColours() const { return colours_ >= 16; }
  bool Mono() const { return mono_; }

 private:
  // A cell as it looks: glyph byte and look, or one of the two special values.
  using Key = uint32_t;
  static constexpr Key kUnknown = 0xFFFFFFFF;

  struct Look {
    uint8_t fg = 0, bg = 0;  // colour numbers for setaf/setab; kDefaultColour for none
    bool bold = false, blink = false, rev = false, ul = false;
    bool operator==(const Look&) const = default;
  };
  static constexpr uint8_t kDefaultColour = 0xFF;

  // What the terminal is known to show and be in, to try two ways of writing a frame.
  struct State {
    std::vector<Key> shown;
    int curRow, curCol;
    bool pendingWrap;
    bool penKnown;
    Look pen;
    int regionTop, regionBottom;
    bool marginsOn;
    int marginLeft, marginRight;
    int cursorShown, shapeShown;
    bool acsOn;
  };
  void Save(State& s) const;
  void Load(const State& s);
  // The same without the cells (for ways of ending a frame, which write none).
  void SaveScalars(State& s) const;
  void LoadScalars(const State& s);
  // What the terminal holds after restore cursor: the position, colours and character set of
  // the save.
  void AfterRestore(int row, int col, const Look& pen, bool acs);

  void BuildTables();
  // A grid cell's look; blanks show only their background.
  Key WantKey(uint16_t cell) const {
    const uint8_t g = cell & 0xFF, attr = cell >> 8;
    // Without a branch: a frame turns thousands of cells into keys.
    const Key blank = Key{0} - static_cast<Key>(blank_[g] | invisible_[attr]);
    return (blankKey_[attr] & blank) | ((lookKey_[attr] | g) & ~blank);
  }
  static Key MakeKey(uint8_t glyph, const Look& look);
  static Look LookOfKey(Key k);
  static uint8_t GlyphOfKey(Key k) { return static_cast<uint8_t>(k & 0xFF); }
  bool IsBlankKey(Key k) const { return blank_[GlyphOfKey(k)]; }
  Key FillKey() const;  // what erased or scrolled-in cells show with the present colours
  // The colours that erase with fill's background (the terminal's own for a default blank);
  // what erased cells then show.
  Key PenForFill(Key fill, std::string& out);
  Key& Shown(int row, int col) { return shown_[(row - 1) * columns_ + (col - 1)]; }

  void FullClear(std::string& out);
  void DrawFrame(const Screen& screen, std::string& out);
  void SetLook(const Look& look, bool blankOnly, std::string& out);
  void PenPlain(std::string& out);    // no attributes that erasing might carry
  void PenDefault(std::string& out);  // the terminal's own colours, no attributes
  void Sgr0(std::string& out);
  void BeforePenChange(std::string& out);
  void SaveCursor(std::string& out);  // sc, and what a restore will bring back
  void NoteSave();                    // what a restore will bring back
  void EndLineDrawing(std::string& out);
  void MoveTo(int row, int col, std::string& out);
  enum class Way : uint8_t { kNone, kCud, kCuu, kVpa, kCuf1, kCuf, kBacks, kCub, kCr, kHpa };
  struct MovePlan {
    bool stay = false;  // the cursor is there
    bool relative = false;
    Way vert = Way::kNone, horiz = Way::kNone;
    int cost = 0;
  };
  MovePlan PlanMove(int row, int col) const;
  void EmitMove(const MovePlan& plan, int row, int col, std::string& out);
  void PutGlyph(int row, int col, Key want, std::string& out);
  void SetRegion(int top, int bottom, std::string& out);
  void SetMargins(int left, int right, std::string& out);
  void ApplyMove(int r1, int c1, int r2, int c2, int rows, const Key* want, std::string& out);
  void ShiftRow(int row, const Key* want, std::string& out);
  void ApplyShift(int row, int a, int right, bool resetMargins, int bestK, long bestGain,
                  std::string& out);
  void BlockShift(const Key* want, int hint, std::string& out);
  long RowShiftGain(const Key* want, int row, int left, int right, int k);
  void BlockShiftAt(const Key* want, int top, int bottom, int left, int right, int k, long gain,
                    std::string& out);
  void ReplayMove(const Screen::Move& m);
  void WriteRow(int row, const Key* want, std::string& out);
  void PutCursor(const Screen& screen, std::string& out);
  bool MarginsActive() const {
    return marginsOn_ && (marginLeft_ != 1 || marginRight_ != termColumns_);
  }
  int RowRight(int col) const;  // the column a shift or erase at col reaches to

  const std::string& Cached(std::vector<std::string>& cache, const std::string& cap, int p);

  TerminalCaps caps_;
  bool mono_ = false;
  GlyphSet glyphs_ = GlyphSet::kUtf8;
  int colours_ = 0;
  [[maybe_unused]] bool utf8_ = true;  // read once the locale decides the glyphs
  bool hasMargins_ = false;

  int rows_ = 0, columns_ = 0;  // the grid's size as last drawn (columns is 80)
  int termRows_ = 25, termColumns_ = 80;
  bool invalid_ = true;
  std::vector<Key> shown_;
  std::vector<Key> want_;           // the frame being drawn, kept for its memory
  std::vector<uint8_t> unsettled_;  // rows a frame left unlike the grid
  // The cursor as the last frame left it, and whether that frame brought every row to the grid.
  struct CursorState {
    int row = 0, col = 0;
    bool visible = false;
    int start = 0, end = 0;
    bool operator==(const CursorState&) const = default;
  };
  CursorState lastCursor_;
  bool lastComplete_ = false;
  std::vector<uint16_t> lastCells_;  // the grid as the last frame found it (want_ are its keys)

  // Terminal state as last written; -1 where unknown.
  int curRow_ = -1, curCol_ = -1;
  // The cursor printed in the last column and waits there to wrap: only a move up or down, or
  // one to a place of its own, goes from it (see LastColumnProbe).
  bool pendingWrap_ = false;
  bool lastColumnKept_ = false;
  int probeRow_ = 0, probeCol_ = 0;
  bool penKnown_ = false;
  Look pen_;
  int regionTop_ = -1, regionBottom_ = -1;
  bool marginsOn_ = false;  // DECLRMM set
  int marginLeft_ = 1, marginRight_ = 80;
  int cursorShown_ = -1;  // 1 visible, 0 hidden
  int shapeShown_ = -1;

  Key lookKey_[256], blankKey_[256];  // by attribute: the look, and a blank's look
  bool invisible_[256];               // attributes that show no character (black on black)
  bool blank_[256];
  std::string glyph_[256];
  uint8_t weight_[256] = {};  // what a cell costs to write, roughly: its bytes and one
  bool acs_[256] = {};        // drawn from the line-drawing set
  bool acsOn_ = false;        // the line-drawing set is selected
  bool sgr0EndsAcs_ = false;
  // The cursor save at the first change of colours (see BeforePenChange).
  bool saveArmed_ = false, saved_ = false;
  bool markSave_ = false;  // armed, the save is only noted, with where in the output it goes
  size_t savePos_ = 0;
  int savedRow_ = 0, savedCol_ = 0;
  Look savedPen_;
  bool savedAcs_ = false;
  // The cursor save where the cursor row's writing passes the place the cursor ends on.
  bool spotArmed_ = false;
  int spotRow_ = 0, spotCol_ = 0;
  Look firstLook_;  // the colours of the first character a frame writes
  bool firstLookKnown_ = false;
  ParamString cup_, hpa_, vpa_, cuf_, cub_, cud_, cuu_, ech_, ich_, dch_, csr_, indn_, rin_;
  std::vector<std::string> repCache_, setafCache_, setabCache_;
  // A frame's working memory, kept between frames.
  std::vector<int> changed_;          // the rows a frame draws
  std::vector<int> rowFrom_;          // and where each first differed (0-based)
  std::vector<uint8_t> firstChange_;  // where the console first wrote in a row (0-based; 80 none)
  // The block the terminal was shifted in this frame (see BlockShiftAt).
  bool blockShifted_ = false;
  int blockTop_ = 0, blockBottom_ = 0, blockLeft_ = 0, blockRight_ = 0, blockK_ = 0;
  std::vector<uint8_t> look_;
  State stateStart_, stateDirect_, stateEnd_;
  std::string direct_, restored_;
  struct ShiftMemo {
    unsigned frame = 0;
    int a = 0, b = 0;  // the span that differs
    bool hopeless = false;
    bool chosen = false;  // bestK is known for the margins below
    bool marginsOn = false;
    int left = 0, right = 0;
    int bestK = 0;
    long bestGain = 0;
  };
  std::vector<ShiftMemo> shiftMemo_;  // ShiftRow's choices in this frame, by row
  unsigned frame_ = 0;
  int hintCols_ = 0, hintTop_ = 0, hintBottom_ = -1;  // the console's sideways shift this frame
  std::vector<long> blockRest_;        // BlockShift's most the rows below each could still match
  std::vector<uint8_t> blockUniform_;  // and the weight of a row's one character, or 0
  bool repSplits_ = false;  // rep prints its character first, so a glyph of ours can lead it
};

}  // namespace tessaly
