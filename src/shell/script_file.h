// Script files and the shell's own small files on the host: splitting a file's bytes into script
// lines, joining lines for writing, and a write that never destroys the old file. Everything here
// works on host paths and bytes; the shell maps DOS paths through Dos before calling in.
#pragma once
#include <string>
#include <vector>

namespace tessaly {

constexpr int kScriptMaxLines = 2000;

// The lines of a script file's bytes. A line ends at CR LF, at LF alone or at CR alone (a file
// written on another system keeps its lines); a code 26 (the DOS end-of-file mark) as the very
// last byte is not text. At most maxLines lines; bytes pass unchanged.
std::vector<std::string> SplitScriptText(const std::string& bytes, int maxLines = kScriptMaxLines);

// True when a line after the first maxLines lines of the bytes holds text: what a load that
// keeps only maxLines lines leaves out (empty lines there are no loss).
bool TextAfterLine(const std::string& bytes, int maxLines);

// Lines first..last, each followed by CR LF (nothing when last < first).
std::string JoinScriptText(const std::vector<std::string>& lines, int first, int last);

// The whole content of a host file. False (with errno set) when it cannot be read.
bool ReadHostFile(const std::string& hostPath, std::string& bytes);

// Replaces the host file with bytes without ever destroying the old one: a temporary file in the
// same directory is written, flushed to disk and renamed over the old file, which keeps its
// permissions (a symbolic link is followed, so its target is replaced and the link stays). A file
// that may not be written (no write bit, or not writable by this user) is refused with EACCES. On
// failure the old file is untouched, the temporary file is gone, errno tells why and false comes
// back.
bool WriteHostFileSafely(const std::string& hostPath, const std::string& bytes);

}  // namespace tessaly
