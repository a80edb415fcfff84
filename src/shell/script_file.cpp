#include "shell/script_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace tessaly {

namespace {

// Walks a script file's bytes line by line. The next LF is looked for once and kept, and a CR
// only up to it, so that every byte is looked at about once whichever line ends a file uses.
class LineScanner {
 public:
  explicit LineScanner(const std::string& bytes)
      : p_(bytes.data()), end_(bytes.data() + bytes.size()), lf_(p_) {
    if (end_ > p_ && end_[-1] == '\x1a') --end_;
  }

  // The next line (without its end) into begin and length; false past the last.
  bool Next(const char*& begin, size_t& length) {
    if (p_ >= end_) return false;
    if (lf_ <= p_) {
      const void* lf = std::memchr(p_, '\n', static_cast<size_t>(end_ - p_));
      lf_ = lf ? static_cast<const char*>(lf) : end_;
    }
    const void* cr = std::memchr(p_, '\r', static_cast<size_t>(lf_ - p_));
    const char* stop = cr ? static_cast<const char*>(cr) : lf_;
    begin = p_;
    length = static_cast<size_t>(stop - p_);
    if (stop < end_ && *stop == '\r') {
      ++stop;
      if (stop < end_ && *stop == '\n') ++stop;
    } else if (stop < end_) {
      ++stop;
    }
    p_ = stop;
    return true;
  }

  // Whether a line after the ones walked holds text (empty lines there are no loss).
  bool TextLeft() const {
    for (const char* q = p_; q < end_; ++q)
      if (*q != '\r' && *q != '\n') return true;
    return false;
  }

 private:
  const char* p_;
  const char* end_;
  const char* lf_;  // the first LF at or after p_ once looked for, else end_
};

}  // namespace

std::vector<std::string> SplitScriptText(const std::string& bytes, int maxLines) {
  std::vector<std::string> lines;
  LineScanner scan(bytes);
  const char* begin;
  size_t length;
  while (static_cast<int>(lines.size()) < maxLines && scan.Next(begin, length))
    lines.emplace_back(begin, length);
  return lines;
}

int SplitScriptTextInto(const std::string& bytes, int maxLines, std::string* out, bool* textAfter) {
  LineScanner scan(bytes);
  const char* begin;
  size_t length;
  int n = 0;
  while (n < maxLines && scan.Next(begin, length)) out[n++].assign(begin, length);
  *textAfter = scan.TextLeft();
  return n;
}

bool TextAfterLine(const std::string& bytes, int maxLines) {
  LineScanner scan(bytes);
  const char* begin;
  size_t length;
  for (int line = 0; line < maxLines && scan.Next(begin, length); ++line) {
  }
  return scan.TextLeft();
}

LoadCut FindLoadCut(const std::string& bytes, bool more, int maxLines) {
  LineScanner scan(bytes);
  const char* begin;
  size_t length = 0, lastLength = 0;
  int n = 0;
  while (n < maxLines && scan.Next(begin, length)) {
    ++n;
    lastLength = length;
  }
  LoadCut cut;
  if (n == maxLines && scan.TextLeft()) {
    // The line limit came first.
    cut.line = maxLines + 1;
    if (more) return cut;
    for (int line = maxLines; scan.Next(begin, length);) {
      ++line;
      if (length > 0) cut.lastLine = line;
    }
    return cut;
  }
  if (!more) return cut;
  // The byte limit came first: inside line n, or right after its end.
  const bool atLineEnd = bytes.empty() || bytes.back() == '\n' || bytes.back() == '\r';
  if (atLineEnd || n == 0) {
    cut.line = n + 1;
  } else {
    cut.line = n;
    cut.column = static_cast<int>(lastLength) + 1;
  }
  return cut;
}

std::string LeftOutText(const LoadCut& cut) {
  if (cut.column > 1)
    return "the rest from line " + std::to_string(cut.line) + ", column " +
           std::to_string(cut.column);
  if (cut.lastLine > cut.line)
    return "lines " + std::to_string(cut.line) + " to " + std::to_string(cut.lastLine);
  if (cut.lastLine == cut.line) return "line " + std::to_string(cut.line);
  return "the rest from line " + std::to_string(cut.line);
}

std::string JoinScriptText(const std::vector<std::string>& lines, int first, int last) {
  const int end = std::min(last, static_cast<int>(lines.size()) - 1);
  size_t total = 0;
  for (int i = first; i <= end; ++i) total += lines[i].size() + 2;
  // Made once for a whole script at each save and journal write: one allocation, not a growing
  // string's dozen.
  std::string out;
  out.reserve(total);
  for (int i = first; i <= end; ++i) {
    out += lines[i];
    out += "\r\n";
  }
  return out;
}

bool ReadHostFile(const std::string& hostPath, std::string& bytes, bool* more, size_t maxBytes,
                  bool followLinks) {
  bytes.clear();
  if (more) *more = false;
  if (hostPath.empty()) {
    errno = ENOENT;
    return false;
  }
  // Looked at before it is opened, so that no device is opened at all; then again on the open
  // file, which never waits (a FIFO without a writer opens at once with O_NONBLOCK).
  auto refuse = [](const struct stat& st) {
    if (S_ISREG(st.st_mode)) return 0;
    if (S_ISLNK(st.st_mode)) return ELOOP;
    return S_ISDIR(st.st_mode) ? EISDIR : EBADF;
  };
  struct stat st;
  if ((followLinks ? stat(hostPath.c_str(), &st) : lstat(hostPath.c_str(), &st)) != 0) return false;
  if (int e = refuse(st)) {
    errno = e;
    return false;
  }
  int fd = open(hostPath.c_str(),
                O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW));
  if (fd < 0) return false;
  auto fail = [&](int e) {
    close(fd);
    bytes.clear();
    errno = e;
    return false;
  };
  if (fstat(fd, &st) != 0) return fail(errno);
  if (int e = refuse(st)) return fail(e);
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  // One byte past the limit tells whether the file holds more. Read straight into the string:
  // a buffer on the stack would stay resident for the rest of the run.
  size_t have = 0;
  bytes.resize(std::min(maxBytes, static_cast<size_t>(std::max<off_t>(st.st_size, 0))) + 1);
  while (have <= maxBytes) {
    if (have == bytes.size())
      bytes.resize(std::min(maxBytes + 1, std::max<size_t>(have * 2, 4096)));
    const ssize_t n = read(fd, bytes.data() + have, bytes.size() - have);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    if (n == 0) break;
    have += static_cast<size_t>(n);
  }
  bytes.resize(have);
  close(fd);
  if (bytes.size() > maxBytes) {
    bytes.resize(maxBytes);
    if (more) *more = true;
  }
  return true;
}

namespace {

// The file a write to path really replaces: the final target of a chain of symbolic links
// (a dangling link names the file it will create).
std::string FinalTarget(const std::string& path) {
  std::string p = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
    char buf[PATH_MAX];
    ssize_t n = readlink(p.c_str(), buf, sizeof buf - 1);
    if (n < 0) return p;
    std::string target(buf, static_cast<size_t>(n));
    if (!target.empty() && target[0] == '/') {
      p = target;
    } else {
      size_t slash = p.rfind('/');
      p = (slash == std::string::npos ? std::string() : p.substr(0, slash + 1)) + target;
    }
  }
  return p;  // a loop: the rename below fails as the system decides
}

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

mode_t NewFileMode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

bool WriteHostFileSafely(const std::string& hostPath, const std::string& bytes,
                         const WriteOptions& options) {
  if (hostPath.empty()) {
    errno = ENOENT;
    return false;
  }
  // Without following, the path itself is looked at: a link there is refused, and the rename
  // below, which never follows a link, replaces the file at the path and nothing else.
  const std::string target = options.followLinks ? FinalTarget(hostPath) : hostPath;
  struct stat old;
  const bool exists =
      (options.followLinks ? stat(target.c_str(), &old) : lstat(target.c_str(), &old)) == 0;
  if (exists && S_ISLNK(old.st_mode)) {
    errno = ELOOP;
    return false;
  }
  if (exists && S_ISDIR(old.st_mode)) {
    errno = EISDIR;
    return false;
  }
  // A FIFO or a device is not replaced by a file of the same name.
  if (exists && !S_ISREG(old.st_mode)) {
    errno = EBADF;
    return false;
  }
  // A write-protected file stays as it is: the rename below would replace it regardless, so
  // ask first (a file without any write bit is read-only for everyone, root included).
  if (exists && (old.st_mode & 0222) == 0) {
    errno = EACCES;
    return false;
  }
  if (exists && access(target.c_str(), W_OK) != 0) return false;
  size_t slash = target.rfind('/');
  std::string dir = slash == std::string::npos ? "." : target.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string temp = (slash == std::string::npos ? std::string() : dir) + "." + name + ".XXXXXX";
  std::vector<char> tmpl(temp.begin(), temp.end());
  tmpl.push_back('\0');
  int fd = mkstemp(tmpl.data());
  if (fd < 0) return false;
  temp = tmpl.data();
  auto fail = [&](int e) {
    if (fd >= 0) close(fd);
    unlink(temp.c_str());
    errno = e;
    return false;
  };
  if (exists) {
    // Owner and group come back only where the system lets us; the mode always does.
    if (fchown(fd, old.st_uid, old.st_gid) != 0) { /* not ours to change: keep ours */
    }
    if (fchmod(fd, old.st_mode & 07777) != 0) return fail(errno);
  } else if (fchmod(fd, options.newMode >= 0 ? static_cast<mode_t>(options.newMode)
                                             : NewFileMode()) != 0) {
    return fail(errno);
  }
  if (!WriteAll(fd, bytes)) return fail(errno);
  if (fsync(fd) != 0) return fail(errno);
  int c = close(fd);
  fd = -1;
  if (c != 0) return fail(errno);
  if (rename(temp.c_str(), target.c_str()) != 0) return fail(errno);
  // The rename itself reaches the disk with the directory.
  int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
  return true;
}

}  // namespace tessaly
