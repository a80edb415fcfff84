// Small operations on strings, string arrays and CR LF text buffers shared by the editor, the
// dialogs, the search command and the file picker. Positions are 1-based; flags are -1 for true
// and 0 for false. A blank is a space or a NUL character. Strings hold code page 437 bytes.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

using StringArray = std::vector<std::string>;

int MinInt(int a, int b);
int MaxInt(int a, int b);
int StrLength(const std::string& s);
int FirstCharCode(const std::string& s);  // -1 for an empty string
int LeadingBlanks(const std::string& s);  // all of them for a blank string
int IsBlank(const std::string& s);        // -1 when empty or all blanks
// First occurrence at or after start; "?" matches any character; a..z compared as A..Z. 0: none.
int FindText(int start, const std::string& s, const std::string& pattern);
// Last occurrence beginning at or before start (-1: anywhere); "?" matches any; case-sensitive.
int FindLast(int start, const std::string& s, const std::string& pattern);
int32_t ParseLong(const std::string& s);

// a..z as A..Z; every other byte, the code page's own letters included, as it is.
char UpperAscii(char c);
std::string UpperAscii(std::string s);

// What trimming takes off the ends. A field's padding is spaces and NULs (kBlanks); a script line
// may hold a NUL as a character of its own, so the editor trims spaces only; the shell's own text
// files also allow tabs.
inline constexpr std::string_view kBlanks{" \0", 2};
inline constexpr std::string_view kSpaces{" "};
inline constexpr std::string_view kBlanksAndTabs{" \t\0", 3};
std::string TrimRight(std::string s, std::string_view blanks = kBlanks);
std::string Trim(std::string s, std::string_view blanks = kBlanks);

// A host command line (--player, --printer) as its program and arguments: words separated by
// runs of spaces and tabs. No quoting.
std::vector<std::string> SplitCommandLine(std::string_view line);

// String arrays: n elements from element first.
void SortStrings(StringArray& a, int first, int n, bool descending);
void RotateLinesUp(StringArray& a, int i, int n);
void InsertLineAt(StringArray& a, int i, std::string& s, int n);
int LastNonEmpty(const StringArray& a, int n);
int32_t TextSize(const StringArray& a, int first, int n);

// Text buffers (CR LF lines) and record buffers (fixed-length records). Offsets are 0-based.
void LinesToBuffer(const StringArray& a, int first, std::string& buffer, int n);
void BufferToLines(StringArray& a, int first, const std::string& buffer, int n);
int NextBufferLine(const std::string& buffer, int& offset, int endOffset);
void GetBufferLine(std::string& s, const std::string& buffer, int n);
int LineEndOffset(const std::string& buffer, int length, int n);
void LinesToRecords(const StringArray& a, int i, int n, int start, int width, std::string& buffer);
void GetRecord(std::string& s, int n, const std::string& buffer);

}  // namespace tessaly
