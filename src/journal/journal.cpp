#include "journal/journal.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "dos/dos.h"

namespace tessaly {

namespace {

constexpr int kMaxKeptRecoveries = 999;
constexpr char kOwnerSuffix[] = ".owner";

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

std::string DirOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Join(const std::string& dir, const std::string& name) {
  return dir == "/" ? "/" + name : dir + "/" + name;
}

// The program's state directories, in order.
std::vector<std::string> StateDirs() {
  std::vector<std::string> dirs;
  const char* state = getenv("XDG_STATE_HOME");
  if (state && state[0] == '/') dirs.push_back(std::string(state) + "/tessaly");
  const char* home = getenv("HOME");
  if (home && home[0] == '/') dirs.push_back(std::string(home) + "/.local/state/tessaly");
  return dirs;
}

// The places for a journal when the script's own directory takes none, in order.
std::vector<std::string> FallbackDirs() {
  std::vector<std::string> dirs = StateDirs();
  dirs.push_back("/tmp");
  return dirs;
}

// Makes dir and the directories above it (for the user alone); true when it is there.
bool MakeDirs(const std::string& dir) {
  struct stat st;
  if (stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  const size_t slash = dir.rfind('/');
  if (slash != std::string::npos && slash > 0 && !MakeDirs(dir.substr(0, slash))) return false;
  return mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

// The journal's name in a place away from the script: the script's name, a short hash of its
// directory, the suffix.
std::string FallbackName(const std::string& scriptHost) {
  std::string dir = DirOf(scriptHost);
  char real[PATH_MAX];
  if (realpath(dir.c_str(), real)) dir = real;
  uint32_t hash = 2166136261u;  // FNV-1a
  for (unsigned char c : dir) hash = (hash ^ c) * 16777619u;
  char hex[9];
  snprintf(hex, sizeof hex, "%08x", hash);
  return NameOf(scriptHost) + "-" + hex + kJournalSuffix;
}

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

std::string Reason(int err, const std::string& path) {
  if (err == ELOOP) return "a symbolic link stands in its place";
  if (err == EBADF) return "not a regular file";
  if (err == EWOULDBLOCK) return "another Tessaly keeps it";
  return HostErrorText(err, path);
}

// Whether a number follows base + "." in name, and which.
bool NumberedName(const std::string& name, const std::string& base, int& n) {
  if (name.size() <= base.size() + 1 || name.compare(0, base.size(), base) != 0 ||
      name[base.size()] != '.')
    return false;
  n = 0;
  for (size_t i = base.size() + 1; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9' || n > kMaxKeptRecoveries) return false;
    n = n * 10 + (name[i] - '0');
  }
  return n >= 1;
}

}  // namespace

std::string MadeStateDir() {
  for (const std::string& dir : StateDirs())
    if (MakeDirs(dir)) return dir;
  return "";
}

int LinesDiffering(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  // The lines both share at the start and at the end are no difference; between them, the
  // longest common subsequence (one row of the table at a time: 2000 x 2000 at most).
  size_t head = 0;
  while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
  size_t tail = 0;
  while (tail < a.size() - head && tail < b.size() - head &&
         a[a.size() - 1 - tail] == b[b.size() - 1 - tail])
    ++tail;
  const size_t n = a.size() - head - tail, m = b.size() - head - tail;
  std::vector<int> row(m + 1, 0), prev(m + 1, 0);
  for (size_t i = 1; i <= n; ++i) {
    row.swap(prev);
    for (size_t j = 1; j <= m; ++j) {
      row[j] = a[head + i - 1] == b[head + j - 1] ? prev[j - 1] + 1 : std::max(prev[j], row[j - 1]);
    }
  }
  const int common = n == 0 || m == 0 ? 0 : row[m];
  return static_cast<int>(std::max(n, m)) - common;
}

std::string FileErrorText(int err) {
  return Reason(err, "");
}

std::vector<std::string> JournalPlaces(const std::string& scriptHost) {
  std::vector<std::string> places;
  if (scriptHost.empty()) return places;
  places.push_back(scriptHost + kJournalSuffix);
  const std::string name = FallbackName(scriptHost);
  for (const std::string& dir : FallbackDirs()) places.push_back(Join(dir, name));
  return places;
}

std::string OwnerFileOf(const std::string& journalPath) {
  return Join(DirOf(journalPath), "." + NameOf(journalPath) + kOwnerSuffix);
}

JournalOwner OwnerOf(const std::string& journalPath) {
  JournalOwner owner;
  const std::string file = OwnerFileOf(journalPath);
  const int fd = open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return owner;
  struct stat st;
  char text[64] = {};
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    const ssize_t n = read(fd, text, sizeof text - 1);
    if (n > 0) owner.pid = atoi(text);
    // The owner holds the file locked for as long as it runs: a lock we can take means that
    // it is gone, however it ended (a kill, a crash, a power cut).
    if (flock(fd, LOCK_SH | LOCK_NB) != 0) {
      owner.alive = errno == EWOULDBLOCK;
    } else {
      flock(fd, LOCK_UN);
    }
  }
  close(fd);
  return owner;
}

std::vector<RecoveryFile> FindRecoveryFiles(const std::string& scriptHost) {
  std::vector<RecoveryFile> found;
  for (const std::string& place : JournalPlaces(scriptHost)) {
    const std::string dir = DirOf(place), base = NameOf(place);
    DIR* d = opendir(dir.c_str());
    if (!d) continue;
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      int n = 0;
      if (name != base && !NumberedName(name, base, n)) continue;
      const std::string path = Join(dir, name);
      struct stat st;
      // Only the user's own: a file another user put in a shared place (/tmp) is not offered
      // as this user's lost work.
      if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) continue;
      if (std::any_of(found.begin(), found.end(),
                      [&](const RecoveryFile& f) { return f.path == path; }))
        continue;
      RecoveryFile f;
      f.path = path;
      f.seconds = st.st_mtim.tv_sec;
      f.nanoseconds = st.st_mtim.tv_nsec;
      if (name == base) f.owner = OwnerOf(path);
      found.push_back(std::move(f));
    }
    closedir(d);
  }
  std::stable_sort(found.begin(), found.end(), [](const RecoveryFile& a, const RecoveryFile& b) {
    return a.seconds != b.seconds ? a.seconds > b.seconds : a.nanoseconds > b.nanoseconds;
  });
  return found;
}

bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string& why,
                         const WriteProbe& probe) {
  struct stat old;
  if (lstat(path.c_str(), &old) == 0 && !S_ISREG(old.st_mode)) {
    why = Reason(S_ISLNK(old.st_mode) ? ELOOP : EBADF, path);
    return false;
  }
  const std::string dir = DirOf(path);
  std::string temp = Join(dir, "." + NameOf(path) + ".XXXXXX");
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    why = Reason(errno, path);
    return false;
  }
  auto fail = [&](int err, int openFd) {
    if (openFd >= 0) close(openFd);
    unlink(temp.c_str());
    why = Reason(err, path);
    return false;
  };
  if (fchmod(fd, 0600) != 0) return fail(errno, fd);
  if (!WriteAll(fd, bytes)) return fail(errno, fd);
  if (fsync(fd) != 0) return fail(errno, fd);
  if (close(fd) != 0) return fail(errno, -1);
  if (probe) probe(WriteStage::kFlushed);
  if (rename(temp.c_str(), path.c_str()) != 0) return fail(errno, -1);
  // The rename reaches the disk with the directory: until then a power cut could bring the old
  // name back, which is whole, but older.
  const int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
  if (probe) probe(WriteStage::kRenamed);
  return true;
}

Journal::Journal(std::string scriptHost)
    : scriptHost_(std::move(scriptHost)), places_(JournalPlaces(scriptHost_)) {}

Journal::~Journal() {
  for (Claim& c : claims_) {
    // The journal stays for the next start; the name of a process that is ending does not.
    if (c.lockFd >= 0) unlink(OwnerFileOf(c.path).c_str());
    Release(c, false);
  }
}

bool Journal::ClaimPlace(const std::string& place, Claim& claim, std::string& why) {
  const std::string dir = DirOf(place);
  if (place != places_.front() && !MakeDirs(dir)) {
    why = Reason(errno, place);
    return false;
  }
  const std::string ownerFile = OwnerFileOf(place);
  const int fd =
      open(ownerFile.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) {
    why = Reason(errno, place);
    return false;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    why = Reason(EBADF, ownerFile);
    return false;
  }
  // Held until this process ends or the journal goes: a second Tessaly sees it is taken.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int e = errno;
    close(fd);
    why = Reason(e, place);
    return false;
  }
  // A recovery file of an earlier run is the only copy of its lost work: keep it under the
  // first free numbered name rather than write over it.
  if (Exists(place) && place != adopted_) {
    bool kept = false;
    for (int n = 1; n <= kMaxKeptRecoveries && !kept; ++n) {
      const std::string older = place + "." + std::to_string(n);
      if (Exists(older)) continue;
      if (rename(place.c_str(), older.c_str()) != 0) {
        const int e = errno;
        flock(fd, LOCK_UN);
        close(fd);
        why = Reason(e, place);
        return false;
      }
      kept = true;
    }
    if (!kept) {
      flock(fd, LOCK_UN);
      close(fd);
      why = "too many recovery files at " + place;
      return false;
    }
  }
  // A write of the place's last owner cut short by a kill left its temporary file; nobody else
  // writes here while the lock is ours.
  if (DIR* d = opendir(dir.c_str())) {
    const std::string prefix = "." + NameOf(place) + ".";
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      // mkostemp's six characters (the owner file's "owner" has five).
      if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0)
        unlinkat(dirfd(d), name.c_str(), 0);
    }
    closedir(d);
  }
  const std::string text = std::to_string(getpid()) + "\n";
  if (ftruncate(fd, 0) != 0 || pwrite(fd, text.data(), text.size(), 0) < 0) {
    // The journal itself matters more than its owner's name: go on without the name.
  }
  claim.path = place;
  claim.lockFd = fd;
  return true;
}

void Journal::Release(Claim& claim, bool removeFiles) {
  if (removeFiles) {
    unlink(claim.path.c_str());
    unlink(OwnerFileOf(claim.path).c_str());
  }
  if (claim.lockFd >= 0) close(claim.lockFd);  // the lock goes with the last descriptor
  claim.lockFd = -1;
}

bool Journal::Write(const std::string& bytes, std::string& why, const WriteProbe& probe) {
  why.clear();
  std::string firstWhy;
  // The place in use first, then each better one (it may have come free), then the rest.
  for (const std::string& place : places_) {
    std::string placeWhy;
    auto claim = std::find_if(claims_.begin(), claims_.end(),
                              [&](const Claim& c) { return c.path == place; });
    if (claim == claims_.end()) {
      Claim fresh;
      if (!ClaimPlace(place, fresh, placeWhy)) {
        if (firstWhy.empty()) firstWhy = placeWhy;
        continue;
      }
      claims_.push_back(fresh);
      claim = claims_.end() - 1;
    }
    if (WriteFileAtomically(place, bytes, placeWhy, probe)) {
      path_ = place;
      why = firstWhy;
      // An adopted file whose text now lives in the journal is no longer needed.
      if (!adopted_.empty() && adopted_ != place) {
        unlink(adopted_.c_str());
        adopted_.clear();
      }
      return true;
    }
    if (firstWhy.empty()) firstWhy = placeWhy;
  }
  why = firstWhy.empty() ? "no place for a journal" : firstWhy;
  return false;
}

void Journal::Adopt(const std::string& recoveryPath) {
  adopted_ = recoveryPath;
}

void Journal::Remove() {
  for (Claim& c : claims_) Release(c, true);
  claims_.clear();
  path_.clear();
  if (!adopted_.empty()) {
    unlink(adopted_.c_str());
    unlink(OwnerFileOf(adopted_).c_str());
  }
  adopted_.clear();
}

}  // namespace tessaly
