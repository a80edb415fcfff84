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
#include <string>
#include <vector>

#include "console/screen.h"
#include "terminal/caps.h"

namespace tessaly {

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
  int Colours() const { return colours_; }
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
  static Key MakeKey(uint8_t glyph, const Look& l) {
    return static_cast<Key>(glyph) | (static_cast<Key>(l.fg) << 8) |
           (static_cast<Key>(l.bg) << 16) | (static_cast<Key>(l.bold) << 24) |
           (static_cast<Key>(l.blink) << 25) | (static_cast<Key>(l.rev) << 26) |
           (static_cast<Key>(l.ul) << 27);
  }
  static Look LookOfKey(Key k) {
    Look l;
    l.fg = static_cast<uint8_t>(k >> 8);
    l.bg = static_cast<uint8_t>(k >> 16);
    l.bold = (k >> 24) & 1;
    l.blink = (k >> 25) & 1;
    l.rev = (k >> 26) & 1;
    l.ul = (k >> 27) & 1;
    return l;
  }
  static uint8_t GlyphOfKey(Key k) { return static_cast<uint8_t>(k & 0xFF); }
  bool IsBlankKey(Key k) const { return blank_[GlyphOfKey(k)]; }
  Key FillKey() const;  // what erased or scrolled-in cells show with the present colours
  // The colours that erase with fill's background (the terminal's own for a default blank);
  // what erased cells then show.
  Key PenForFill(Key fill, std::string& out);
  Key& Shown(int row, int col) { return shown_[(row - 1) * columns_ + (col - 1)]; }

  void FullClear(std::string& out);
  void DrawFrame(const Screen& screen, std::string& out);
  // DrawFrame's steps, in order, each called once a frame.
  inline bool StartFrame(const Screen& screen, std::string& out);
  inline void MarkRowsToLook(const Screen& screen, bool cleared);
  inline void TakeWants(const Screen& screen, bool cleared);
  inline int ApplyConsoleMoves(const Screen& screen, bool cleared, std::string& out);
  inline void FindChangedRows(const Screen& screen, bool cleared);
  inline void DrawChangedRows(const Screen& screen, std::string& out);
  // The ways of drawing the changed rows that DrawChangedRows compares.
  struct FirstLook {
    bool known = false;
    Look look;
  };
  inline void DrawRows(std::string& out, int skip);
  inline bool DrawAroundCursor(const Screen& screen, int cursorRow, std::string& out);
  inline FirstLook DrawDirect(const Screen& screen);
  inline size_t Credit(const FirstLook& first, const Look& otherPen) const;
  void SetLook(const Look& look, bool blankOnly, std::string& out);
  void PenPlain(std::string& out);    // no attributes that erasing might carry
  void PenDefault(std::string& out);  // the terminal's own colours, no attributes
  void Sgr0(std::string& out) {
    out += caps_.sgr0;
    if (sgr0EndsAcs_) acsOn_ = false;
  }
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
  void SetRegion(int top, int bottom, std::string& out) {
    if (regionTop_ == top && regionBottom_ == bottom) return;
    csr_.Append(out, top - 1, bottom - 1);
    regionTop_ = top;
    regionBottom_ = bottom;
    curRow_ = curCol_ = 1;  // setting the region homes the cursor
    pendingWrap_ = false;
  }
  void SetMargins(int left, int right, std::string& out);
  void ApplyMove(int r1, int c1, int r2, int c2, int rows, const Key* want, std::string& out);
  void ShiftRow(int row, const Key* want, std::string& out);
  void ApplyShift(int row, int a, int right, bool resetMargins, int bestK, long bestGain,
                  std::string& out);
  void BlockShift(const Key* want, int hint, std::string& out);
  // BlockShift's steps; ConsiderBlockShift weighs one shift, for every shift tried.
  struct ShiftBlock {
    int top = 0, bottom = 0, left = 81, right = 0, spans = 0;
    int widest = 0, widestA = 0, widestB = 0;  // the row that differs the most
  };
  inline ShiftBlock FindShiftBlock(const Key* want);
  inline int WidestRowShift(const Key* want, const ShiftBlock& b);
  inline void CountBlockMatches(const Key* want, const ShiftBlock& b, int hint, long& base,
                                long& hintMatched);
  inline void ConsiderBlockShift(const Key* want, const ShiftBlock& b, long base, int k, int& bestK,
                                 long& bestGain);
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
