#include "dos/dos.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string_view>

#include "host/programs.h"

namespace tessaly {
namespace {

constexpr int kNameMax = NAME_MAX;

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  }
  return true;
}

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

bool AllDots(const std::string& s) {
  return !s.empty() && s.find_first_not_of('.') == std::string::npos;
}

std::string JoinHost(const std::string& base, const std::string& name) {
  return base == "/" ? "/" + name : base + "/" + name;
}

// Canonical absolute form of an existing host directory, or "" with errno set.
std::string Canonical(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr), &std::free);
  return real ? std::string(real.get()) : std::string();
}

// True when dir (canonical, "/" or without a trailing slash) is path or one of its ancestors.
bool Contains(const std::string& dir, const std::string& path) {
  if (dir == "/") return !path.empty() && path[0] == '/';
  return path.compare(0, dir.size(), dir) == 0 &&
         (path.size() == dir.size() || path[dir.size()] == '/');
}

std::vector<std::string> SplitHost(const std::string& path) {
  std::vector<std::string> parts;
  size_t at = 0;
  while (at < path.size()) {
    size_t end = path.find('/', at);
    if (end == std::string::npos) end = path.size();
    if (end > at) parts.push_back(path.substr(at, end - at));
    at = end + 1;
  }
  return parts;
}

// Lexically normalised absolute form of a host path (relative paths from the process's
// directory).
std::string NormaliseHost(const std::string& path) {
  std::string abs = path;
  if (abs.empty() || abs[0] != '/') {
    char buf[PATH_MAX];
    if (!getcwd(buf, sizeof buf)) return "";
    abs = std::string(buf) + "/" + abs;
  }
  std::vector<std::string> out;
  for (const std::string& p : SplitHost(abs)) {
    if (p == ".") continue;
    if (p == "..") {
      if (!out.empty()) out.pop_back();
      continue;
    }
    out.push_back(p);
  }
  std::string result;
  for (const std::string& p : out) result += "/" + p;
  return result.empty() ? "/" : result;
}

}  // namespace

bool ParseDriveOption(const std::string& arg, DriveMount& mount, std::string& message) {
  const char letter = UpperAscii(arg.empty() ? '\0' : arg[0]);
  if (arg.size() < 3 || letter < 'A' || letter > 'Z' || arg[1] != '=') {
    message = "--drive needs a drive letter and a directory, as X=DIR (got \"" + arg + "\")";
    return false;
  }
  mount.letter = letter;
  mount.hostDir = arg.substr(2);
  return true;
}

std::string ErrorText(int number) {
  if (number >= 128) number = 127;
  switch (number) {
    case 7: return "Out of memory";
    case 14: return "Out of string space";
    case 25: return "Device fault";
    case 27: return "Out of paper";
    case 52: return "Bad file number";
    case 53: return "File not found";
    case 57: return "Device I/O error";
    case 58: return "File already exists";
    case 61: return "Disk is full";
    case 62: return "Input past end";
    case 64: return "Bad filename";
    case 67: return "Directory is full";
    case 68: return "Device unavailable";
    case 70: return "Write protect violation";
    case 71: return "Drive not ready";
    case 72: return "Disk media error";
    case 73: return "Network not installed";
    case 74: return "Rename across disks";
    case 75: return "Access denied";
    case 76: return "Path not found";
    case 77: return "Invalid drive spec";
    case 78: return "Too many handles";
    case 79: return "Bad FAT image";
    case 80: return "Invalid time data";
    case 81: return "Invalid date data";
    case 82: return "Invalid parameter";
    case 83: return "Buffer too small";
    case 84: return "Current directory renamed";
    case 85: return "Locking conflict";
    case 86: return "Sharing conflict";
    case 87: return "Read-only conflict";
    case 100: return "Insufficient number of elements";
    default: return "Undefined error";
  }
}

int ErrnoToDosError(int err) {
  switch (err) {
    case 0: return doserr::kNone;
    case ENOENT: return doserr::kFileNotFound;
    case ENOTDIR: return doserr::kPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:  // opening a directory as a file, as DOS answered it
    case ELOOP:   // a link loop: the name is there, but no file can be reached through it
      return doserr::kAccessDenied;
    case EROFS: return doserr::kWriteProtect;
    case ENOSPC:
    case EDQUOT: return doserr::kDiskFull;
    case EMFILE:
    case ENFILE: return doserr::kTooManyHandles;
    case ENAMETOOLONG: return doserr::kBadFilename;
    case EIO: return doserr::kDeviceIoError;
    // The device conditions DOS caught from its drives, as the host reports them.
    case ENOMEDIUM: return doserr::kDriveNotReady;
    case EMEDIUMTYPE: return 72;
    case ENODEV:
    case ENXIO: return 68;
    case ETXTBSY: return 86;  // a file in use by a running program
    case EEXIST: return doserr::kFileAlreadyExists;
    case EXDEV: return 74;
    case EBADF: return 52;
    case EFBIG: return doserr::kDiskFull;  // past the file-size limit: no room for the file
    case ENOMEM: return 7;
    default: return doserr::kOther;
  }
}

int HostErrorToDosError(int err, const std::string& hostPath) {
  if (err != ENOENT) return ErrnoToDosError(err);
  // ENOENT means either the file or a directory on the way to it: look at the directory.
  const size_t slash = hostPath.find_last_of('/');
  std::string dir = slash == std::string::npos ? "." : hostPath.substr(0, slash);
  if (dir.empty()) dir = "/";
  struct stat st;
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return doserr::kPathNotFound;
  return doserr::kFileNotFound;
}

std::string HostErrorText(int err, const std::string& hostPath) {
  if (err == EFBIG) return "File too large";
  return ErrorText(HostErrorToDosError(err, hostPath));
}

bool WildcardMatch(const std::string& pattern, const std::string& name) {
  const size_t pn = pattern.size(), nn = name.size();
  // A name without a dot has an empty extension: "X.*" and "X." match it as X does.
  if (name.find('.') == std::string::npos && pn >= 2) {
    if (pattern.compare(pn - 2, 2, ".*") == 0 && WildcardMatch(pattern.substr(0, pn - 2), name)) {
      return true;
    }
    if (pattern[pn - 1] == '.' && pattern[pn - 2] != '.' &&
        WildcardMatch(pattern.substr(0, pn - 1), name)) {
      return true;
    }
  }
  // The literal characters before the first wildcard and after the last one match the name's
  // ends one for one: names without them are out before the table below, which costs
  // pattern x name steps, and a pattern without wildcards needs no table at all.
  const size_t first = pattern.find_first_of("*?");
  if (first == std::string::npos) return EqualNoCase(pattern, name);
  const size_t tail = pn - 1 - pattern.find_last_of("*?");
  if (nn < first || nn < tail) return false;
  for (size_t i = 0; i < first; ++i) {
    if (UpperAscii(pattern[i]) != UpperAscii(name[i])) return false;
  }
  for (size_t i = 1; i <= tail; ++i) {
    if (UpperAscii(pattern[pn - i]) != UpperAscii(name[nn - i])) return false;
  }
  // match[j]: pattern from i on matches name from j on; computed from the pattern's end back.
  std::vector<char> next(nn + 1, 0), cur(nn + 1, 0);
  next[nn] = 1;
  for (size_t i = pn; i-- > 0;) {
    const char p = pattern[i];
    for (size_t j = nn + 1; j-- > 0;) {
      bool m = false;
      if (p == '*') {
        m = next[j] || (j < nn && cur[j + 1]);
      } else if (p == '?') {
        m = j < nn && next[j + 1];
        // A "?" also stands for nothing where the name's part ends, as in PIC???.PCX.
        const bool partEnds = j == nn || name[j] == '.';
        const bool patternPartEnds = i + 1 == pn || pattern[i + 1] == '?' || pattern[i + 1] == '.';
        if (!m && partEnds && patternPartEnds) m = next[j];
      } else {
        m = j < nn && UpperAscii(p) == UpperAscii(name[j]) && next[j + 1];
      }
      cur[j] = m;
    }
    std::swap(cur, next);
  }
  return next[0] != 0;
}

Dos::Dos(const std::string& startDir, const std::vector<DriveMount>& mounts) {
  const std::string start = Canonical(startDir);
  if (start.empty()) {
    startupError_ = "Cannot use the start directory \"" + startDir + "\": " + std::strerror(errno);
  } else {
    const size_t slash = start.find_last_of('/');
    drives_['C' - 'A'].hostDir = slash == 0 ? "/" : start.substr(0, slash);
  }
  drives_['Z' - 'A'].hostDir = "/";

  for (const DriveMount& m : mounts) {
    const char letter = UpperAscii(m.letter);
    if (letter < 'A' || letter > 'Z') {
      if (startupError_.empty()) startupError_ = "Invalid drive letter in --drive";
      continue;
    }
    const std::string dir = Canonical(m.hostDir);
    const std::string what = std::string("Drive ") + letter + ": \"" + m.hostDir + "\"";
    struct stat st;
    if (dir.empty()) {
      if (startupError_.empty()) startupError_ = what + ": " + std::strerror(errno);
    } else if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      if (startupError_.empty()) startupError_ = what + " is not a directory";
    } else {
      drives_[letter - 'A'].hostDir = dir;
    }
  }
  if (start.empty()) return;

  // The start drive is the most specific mount holding the start directory.
  int best = -1;
  for (int d = 0; d < 26; ++d) {
    if (Mounted(d) && Contains(drives_[d].hostDir, start) &&
        (best < 0 || drives_[d].hostDir.size() > drives_[best].hostDir.size())) {
      best = d;
    }
  }
  if (best < 0) {
    if (startupError_.empty()) {
      startupError_ = "The start directory \"" + start + "\" is not on any drive:";
      for (int d = 0; d < 26; ++d) {
        if (Mounted(d))
          startupError_ += std::string(" ") + char('A' + d) + ": = " + drives_[d].hostDir;
      }
    }
    return;
  }
  current_ = best;
  const std::string& root = drives_[best].hostDir;
  drives_[best].cwd = SplitHost(root == "/" ? start : start.substr(root.size()));
}

bool Dos::Mounted(int drive) const {
  return drive >= 0 && drive < 26 && !drives_[drive].hostDir.empty();
}

int Dos::ParsePath(const std::string& dosPath, bool splitLast, Resolved& out) const {
  if (dosPath.empty() || dosPath.find('\0') != std::string::npos) return doserr::kBadFilename;
  std::string rest = dosPath;
  out.drive = current_;
  if (rest.size() >= 2 && rest[1] == ':') {
    const char letter = UpperAscii(rest[0]);
    if (letter < 'A' || letter > 'Z') return doserr::kInvalidDrive;
    out.drive = letter - 'A';
    rest.erase(0, 2);
  }
  if (!Mounted(out.drive)) return doserr::kInvalidDrive;

  out.last.clear();
  if (splitLast) {
    size_t cut = rest.size();
    while (cut > 0 && !IsSeparator(rest[cut - 1])) --cut;
    out.last = rest.substr(cut);
    rest.erase(cut);
    if (static_cast<int>(out.last.size()) > kNameMax) return doserr::kBadFilename;
  }
  const bool absolute = !rest.empty() && IsSeparator(rest[0]);
  out.components = absolute ? std::vector<std::string>() : drives_[out.drive].cwd;
  size_t at = 0;
  while (at < rest.size()) {
    size_t end = at;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    std::string piece = rest.substr(at, end - at);
    at = end + 1;
    if (piece.empty() || piece == ".") continue;
    if (piece == "..") {
      // Never above the drive's root.
      if (!out.components.empty()) out.components.pop_back();
      continue;
    }
    if (static_cast<int>(piece.size()) > kNameMax) return doserr::kBadFilename;
    out.components.push_back(std::move(piece));
  }
  return doserr::kNone;
}

namespace {

long long Nanoseconds(const timespec& t) {
  return static_cast<long long>(t.tv_sec) * 1'000'000'000LL + t.tv_nsec;
}

constexpr size_t kMatchMemos = 8;
// A directory read is kept only where a later change is sure to give the directory other
// times: on a local file system with times in nanoseconds, which stamps a change with the
// kernel's coarse clock (or a finer one), once the directory was last changed before that
// clock's present tick. Elsewhere (times from a server's clock or a user program, or in whole
// seconds) every look reads the directory again.
bool LocalFileSystem(int fd) {
  struct statfs fs;
  if (fstatfs(fd, &fs) != 0) return false;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x01021994:  // tmpfs
    case 0xEF53:      // ext2, ext3, ext4
    case 0x58465342:  // xfs
    case 0x9123683E:  // btrfs
    case 0xF2F52010:  // f2fs
    case 0x794C7630:  // overlayfs
      return true;
    default: return false;
  }
}

// coarse: the coarse real-time clock read before the directory was.
bool Keepable(const struct stat& st, int fd, const timespec& coarse) {
  if (st.st_ctim.tv_nsec == 0 || st.st_mtim.tv_nsec == 0) return false;
  const long long changed = std::max(Nanoseconds(st.st_ctim), Nanoseconds(st.st_mtim));
  return changed < Nanoseconds(coarse) && LocalFileSystem(fd);
}

}  // namespace

const Dos::MatchMemo* Dos::FindMemo(const std::string& dir, const std::string& typed) const {
  for (size_t i = 0; i < memos_.size(); ++i) {
    const MatchMemo& m = memos_[i];
    if (m.typed != typed || m.dir != dir) continue;
    struct stat st;
    if (stat(dir.c_str(), &st) != 0 || st.st_dev != m.device || st.st_ino != m.inode ||
        Nanoseconds(st.st_ctim) != m.ctimeNs || Nanoseconds(st.st_mtim) != m.mtimeNs) {
      memos_.erase(memos_.begin() + static_cast<std::ptrdiff_t>(i));
      return nullptr;
    }
    return &m;
  }
  return nullptr;
}

std::string Dos::MatchComponents(int drive, std::vector<std::string>& components) const {
  std::string path = drives_[drive].hostDir;
  bool exists = true;  // once a component is missing, nothing below it can exist
  // The current directory is known by its host spelling: a name that is it in another case
  // (the upper-cased current directory of a DOS path) means it, whatever else its parent holds,
  // and needs no read of that parent.
  const std::vector<std::string>& cwd = drives_[drive].cwd;
  size_t onCwd = 0;  // how many leading components are the current directory's own
  for (std::string& comp : components) {
    const size_t depth = static_cast<size_t>(&comp - components.data());
    if (exists && onCwd == depth && depth < cwd.size() && comp != cwd[depth] &&
        EqualNoCase(comp, cwd[depth])) {
      struct stat st;
      const std::string known = JoinHost(path, cwd[depth]);
      if (lstat(known.c_str(), &st) == 0) {
        comp = cwd[depth];
        path = known;
        ++onCwd;
        continue;
      }
    }
    if (exists) {
      struct stat st;
      const std::string exact = JoinHost(path, comp);
      if (lstat(exact.c_str(), &st) != 0) {
        if (const MatchMemo* memo = FindMemo(path, comp)) {
          comp = memo->found;
          exists = memo->exists;
          path = JoinHost(path, comp);
          continue;
        }
        // Case-blind match; among several, the first in byte order, so the choice is stable.
        // A trailing dot means "no extension", as DOS read it.
        MatchMemo memo;
        memo.dir = path;
        memo.typed = comp;
        std::string wanted = comp;
        if (!AllDots(wanted)) {
          while (!wanted.empty() && wanted.back() == '.') wanted.pop_back();
        }
        std::string found, foundWithDot;
        bool keep = false;
        timespec coarse{};
        clock_gettime(CLOCK_REALTIME_COARSE, &coarse);
        if (DIR* dir = opendir(path.c_str())) {
          struct stat dirSt;
          if (fstat(dirfd(dir), &dirSt) == 0) {
            memo.device = dirSt.st_dev;
            memo.inode = dirSt.st_ino;
            memo.ctimeNs = Nanoseconds(dirSt.st_ctim);
            memo.mtimeNs = Nanoseconds(dirSt.st_mtim);
            keep = Keepable(dirSt, dirfd(dir), coarse);
          }
          errno = 0;
          while (dirent* e = readdir(dir)) {
            // Looked at in place: a directory of many entries costs no string for each.
            const std::string_view name = e->d_name;
            if (EqualNoCase(name, comp) && (foundWithDot.empty() || name < foundWithDot)) {
              foundWithDot = name;
            } else if (EqualNoCase(name, wanted) && (found.empty() || name < found)) {
              found = name;
            }
          }
          if (errno != 0) keep = false;  // a read cut short is no answer to keep
          closedir(dir);
        }
        if (!foundWithDot.empty()) {
          comp = foundWithDot;
        } else if (!found.empty()) {
          comp = found;
        } else {
          comp = wanted.empty() ? comp : wanted;
          exists = false;
        }
        if (keep) {
          memo.found = comp;
          memo.exists = exists;
          if (memos_.size() >= kMatchMemos) memos_.pop_back();
          memos_.insert(memos_.begin(), std::move(memo));
        }
      }
    } else if (!AllDots(comp)) {
      // Below a missing directory the name is new as well: its trailing dot goes the same way.
      while (comp.back() == '.') comp.pop_back();
    }
    if (onCwd == depth && depth < cwd.size() && comp == cwd[depth]) ++onCwd;
    path = JoinHost(path, comp);
  }
  return path;
}

int Dos::Search(const std::string& spec, Kind kind, std::vector<std::string>& names) const {
  names.clear();
  Resolved r;
  if (int err = ParsePath(spec, true, r)) return err;
  const std::string dirPath = MatchComponents(r.drive, r.components);
  if (r.last.empty()) return doserr::kNone;  // a directory with no name in it matches nothing
  DIR* dir = opendir(dirPath.c_str());
  if (!dir) return errno == ENOENT ? doserr::kPathNotFound : ErrnoToDosError(errno);
  const int fd = dirfd(dir);
  int err = 0;
  for (;;) {
    errno = 0;
    dirent* e = readdir(dir);
    if (!e) {
      err = errno;
      break;
    }
    const char* n = e->d_name;
    if (n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0'))) continue;
    if (!WildcardMatch(r.last, n)) continue;
    bool isDir = e->d_type == DT_DIR;
    if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
      // Links are followed like the entries they name; a dangling link is shown as a file.
      struct stat st;
      isDir = fstatat(fd, n, &st, 0) == 0 && S_ISDIR(st.st_mode);
    }
    if (isDir == (kind == Kind::kDirs)) names.emplace_back(n);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  return err ? ErrnoToDosError(err) : doserr::kNone;
}

int Dos::CountMatches(const std::string& spec, Kind kind) {
  error_ = 0;
  std::vector<std::string> names;
  error_ = Search(spec, kind, names);
  return error_ ? 0 : static_cast<int>(names.size());
}

int Dos::FileExists(const std::string& spec) {
  return CountMatches(spec, Kind::kFiles) > 0 ? -1 : 0;
}
int Dos::CountFiles(const std::string& spec) {
  return CountMatches(spec, Kind::kFiles);
}
int Dos::CountDirs(const std::string& spec) {
  return CountMatches(spec, Kind::kDirs);
}

std::vector<std::string> Dos::FindFiles(const std::string& spec) {
  std::vector<std::string> names;
  error_ = Search(spec, Kind::kFiles, names);
  return names;
}
std::vector<std::string> Dos::FindDirs(const std::string& spec) {
  std::vector<std::string> names;
  error_ = Search(spec, Kind::kDirs, names);
  return names;
}

void Dos::List(StringArray& listing, Kind kind) {
  error_ = 0;
  if (listing.empty()) {
    error_ = doserr::kBadFilename;
    return;
  }
  std::vector<std::string> names;
  error_ = Search(listing[0], kind, names);
  if (error_) return;
  if (names.empty()) {
    error_ = doserr::kFileNotFound;
    return;
  }
  for (size_t k = 1; k <= names.size() && k < listing.size(); ++k) {
    std::string& element = listing[k];
    if (element.size() < 12) {
      error_ = doserr::kBufferTooSmall;
      return;
    }
    const std::string& name = names[k - 1];
    if (name.size() > 12) {
      element = name;  // the whole real name, so a caller can get it back
    } else {
      element.replace(0, 12, name + std::string(12 - name.size(), ' '));
    }
  }
}

void Dos::ListFiles(StringArray& listing) {
  List(listing, Kind::kFiles);
}
void Dos::ListDirs(StringArray& listing) {
  List(listing, Kind::kDirs);
}

void Dos::ChangeDir(const std::string& path) {
  error_ = 0;
  Resolved r;
  if ((error_ = ParsePath(path, false, r))) return;
  const std::string host = MatchComponents(r.drive, r.components);
  struct stat st;
  if (stat(host.c_str(), &st) != 0) {
    error_ = (errno == ENOENT || errno == ENOTDIR) ? doserr::kPathNotFound : ErrnoToDosError(errno);
    return;
  }
  if (!S_ISDIR(st.st_mode)) {
    error_ = doserr::kPathNotFound;
    return;
  }
  if (access(host.c_str(), X_OK) != 0) {
    error_ = ErrnoToDosError(errno);
    return;
  }
  drives_[r.drive].cwd = std::move(r.components);
}

std::string Dos::CurrentDir(const std::string& drive) {
  error_ = 0;
  const int d = drive.empty() ? current_ : UpperAscii(drive[0]) - 'A';
  if (!Mounted(d)) {
    error_ = doserr::kInvalidDrive;
    return "";
  }
  std::string result;
  for (const std::string& c : drives_[d].cwd) {
    result += '\\';
    for (char ch : c) result += UpperAscii(ch);
  }
  return result.empty() ? "\\" : result;
}

int Dos::CurrentDrive() {
  error_ = 0;
  return 'A' + current_;
}

void Dos::ChangeDrive(const std::string& drive) {
  error_ = 0;
  if (drive.empty()) {
    error_ = doserr::kInvalidParameter;
    return;
  }
  const int d = UpperAscii(drive[0]) - 'A';
  if (!Mounted(d)) {
    error_ = doserr::kInvalidDrive;
    return;
  }
  current_ = d;
}

int Dos::LastDrive() {
  error_ = 0;
  int d = current_;
  while (Mounted(d + 1)) ++d;
  return 'A' + d;
}

int Dos::DosVersion() {
  error_ = 0;
  return 622;
}

void Dos::Equipment(int& disketteDrives, int& printers, int& serialPorts) const {
  disketteDrives = 0;
  printers = 1;
  serialPorts = 0;
}

int Dos::PrinterReady(int printer) const {
  if (printer != 1) return 0;
  return PrinterProgram().empty() || FindProgram(PrinterProgram()).empty() ? 0 : -1;
}

std::string Dos::PrinterProgram() const {
  const std::vector<std::string> words = SplitCommandLine(printerCommand_);
  return words.empty() ? "" : words[0];
}

std::string Dos::HostPath(const std::string& dosPath, int* error) const {
  Resolved r;
  const int err = ParsePath(dosPath, false, r);
  if (error) *error = err;
  if (err) return "";
  return MatchComponents(r.drive, r.components);
}

std::string Dos::DosPath(const std::string& hostPath) const {
  if (hostPath.empty()) return "";
  const std::string lexical = NormaliseHost(hostPath);
  if (lexical.empty()) return "";
  std::vector<std::string> candidates = {lexical};
  // Through a link the lexical path may lie outside the mounts while the real one is inside.
  std::string real = Canonical(lexical);
  if (real.empty() && lexical != "/") {
    const size_t slash = lexical.find_last_of('/');
    const std::string parent = Canonical(slash == 0 ? "/" : lexical.substr(0, slash));
    if (!parent.empty()) real = JoinHost(parent, lexical.substr(slash + 1));
  }
  if (!real.empty() && real != lexical) candidates.push_back(real);
  for (const std::string& path : candidates) {
    int best = -1;
    for (int d = 0; d < 26; ++d) {
      if (!Mounted(d) || !Contains(drives_[d].hostDir, path)) continue;
      const size_t len = drives_[d].hostDir.size(),
                   bestLen = best < 0 ? 0 : drives_[best].hostDir.size();
      if (best < 0 || len > bestLen || (len == bestLen && d == current_)) best = d;
    }
    if (best < 0) continue;
    const std::string& root = drives_[best].hostDir;
    std::string result = std::string(1, char('A' + best)) + ":";
    const std::vector<std::string> parts = SplitHost(root == "/" ? path : path.substr(root.size()));
    if (parts.empty()) result += '\\';
    for (const std::string& p : parts) result += "\\" + p;
    return result;
  }
  return "";
}

std::vector<char> Dos::MountedDrives() const {
  std::vector<char> letters;
  for (int d = 0; d < 26; ++d) {
    if (Mounted(d)) letters.push_back(static_cast<char>('A' + d));
  }
  return letters;
}

std::string Dos::DriveHostDir(char letter) const {
  const int d = UpperAscii(letter) - 'A';
  return Mounted(d) ? drives_[d].hostDir : "";
}

}  // namespace tessaly
