// Script files and the shell's own small files on the host: splitting a file's bytes into script
// lines, joining lines for writing, and a write that never destroys the old file. Everything here
// works on host paths and bytes; the shell maps DOS paths through Dos before calling in.
#pragma once
#include <string>
#include <vector>

namespace tessaly {

constexpr int kScriptMaxLines = 2000;
// The most a script or one of the shell's own files is read of: 2000 lines of the longest kind
// (255 characters, CR LF and one to spare). A longer file is cut there like one of more lines.
constexpr size_t kReadMaxBytes = static_cast<size_t>(kScriptMaxLines) * 258;

// The lines of a script file's bytes. A line ends at CR LF, at LF alone or at CR alone (a file
// written on another system keeps its lines); a code 26 (the DOS end-of-file mark) as the very
// last byte is not text. At most maxLines lines; bytes pass unchanged.
std::vector<std::string> SplitScriptText(const std::string& bytes, int maxLines = kScriptMaxLines);

// SplitScriptText and TextAfterLine in one pass: the lines go into out[0], out[1], ... (out holds
// maxLines strings), the number stored comes back and *textAfter tells whether text was left out.
int SplitScriptTextInto(const std::string& bytes, int maxLines, std::string* out, bool* textAfter);

// True when a line after the first maxLines lines of the bytes holds text: what a load that
// keeps only maxLines lines leaves out (empty lines there are no loss).
bool TextAfterLine(const std::string& bytes, int maxLines);

// Where a load that keeps maxLines lines of a file's first bytes leaves the file's text out.
struct LoadCut {
  int line = 0;      // the first line not loaded whole; 0: the whole file was loaded
  int column = 1;    // the first column of that line left out (1: the whole line)
  int lastLine = 0;  // the file's last line with text, when all of it was read; else 0
};
// bytes: what was read of the file; more: the file holds more than that.
LoadCut FindLoadCut(const std::string& bytes, bool more, int maxLines = kScriptMaxLines);
// What a cut leaves out, for a note or a question: "lines 2001 to 2100", "the rest from line
// 2001", "the rest from line 858, column 601".
std::string LeftOutText(const LoadCut& cut);

// Lines first..last, each followed by CR LF (nothing when last < first).
std::string JoinScriptText(const std::vector<std::string>& lines, int first, int last);

// The content of a regular host file, at most maxBytes of it (*more, when given, tells whether
// the file held more). Only a regular file is read: a directory is refused with EISDIR, anything
// else (a FIFO, a device, a socket) with EBADF, without waiting for a writer and without
// reading a byte; without followLinks a symbolic link at the path is refused with ELOOP. False
// (with errno set) when it cannot be read.
bool ReadHostFile(const std::string& hostPath, std::string& bytes, bool* more = nullptr,
                  size_t maxBytes = kReadMaxBytes, bool followLinks = true);

// How a write treats what stands at the path.
struct WriteOptions {
  // A script's symbolic link is followed (its target replaced, the link kept); the program's own
  // files are never written through one: a link in their place is refused with ELOOP.
  bool followLinks = true;
  // The mode of a new file; -1: 0666 less the umask. An existing file keeps its own.
  int newMode = -1;
};

// Replaces the host file with bytes without ever destroying the old one: a temporary file in the
// same directory is written, flushed to disk and renamed over the old file, which keeps its
// permissions (a symbolic link is followed or refused as options say). A file that may not be
// written (no write bit, or not writable by this user) is refused with EACCES, one that is not a
// regular file (a FIFO, a device) with EBADF, a directory with EISDIR. On failure the old file
// is untouched, the temporary file is gone, errno tells why and false comes back.
bool WriteHostFileSafely(const std::string& hostPath, const std::string& bytes,
                         const WriteOptions& options = {});

}  // namespace tessaly
