// Recovery copies of a script whose terminal went away before it was saved.
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "console/strings.h"
#include "shell/script_file.h"
#include "shell/shell.h"

namespace tessaly {
namespace {

constexpr char kRecoverySuffix[] = ".SAV";
constexpr int kMaxKeptRecoveries = 999;
// A recovery file holds the user's text wherever it is: for the user alone, never written
// through a link in its place.
constexpr WriteOptions kRecoveryWrite = {.followLinks = false, .newMode = 0600};

bool HostExists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// The places for a recovery file when the script's own directory takes none, in order.
std::vector<std::string> FallbackDirs() {
  std::vector<std::string> dirs;
  const char* state = getenv("XDG_STATE_HOME");
  if (state && state[0] == '/') dirs.push_back(std::string(state) + "/tessaly");
  const char* home = getenv("HOME");
  if (home && home[0] == '/') dirs.push_back(std::string(home) + "/.local/state/tessaly");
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

// The name of the recovery file of the script at scriptHost in a place away from it: the
// script's name, then a short hash of its directory (so that two scripts of the same name in
// two directories keep apart), then the suffix.
std::string FallbackName(const std::string& scriptHost) {
  const size_t slash = scriptHost.rfind('/');
  std::string dir = slash == std::string::npos ? "." : scriptHost.substr(0, slash);
  if (dir.empty()) dir = "/";
  const std::string name = slash == std::string::npos ? scriptHost : scriptHost.substr(slash + 1);
  char real[PATH_MAX];
  if (realpath(dir.c_str(), real)) dir = real;
  uint32_t hash = 2166136261u;  // FNV-1a
  for (unsigned char c : dir) hash = (hash ^ c) * 16777619u;
  char hex[9];
  snprintf(hex, sizeof hex, "%08x", hash);
  return name + "-" + hex + kRecoverySuffix;
}

// Writes bytes to the recovery file at host, keeping an older one there under the first free
// numbered name. False with *error set when it cannot.
bool WriteRecoveryAt(const std::string& host, const std::string& bytes, std::string* error,
                     const std::function<std::string(int, const std::string&)>& reason) {
  // An older recovery file is the only copy of earlier lost work: move it to the first free
  // numbered name rather than write over it.
  if (HostExists(host)) {
    bool kept = false;
    for (int n = 1; n <= kMaxKeptRecoveries && !kept; ++n) {
      const std::string older = host + "." + std::to_string(n);
      if (HostExists(older)) continue;
      if (rename(host.c_str(), older.c_str()) != 0) {
        if (error) *error = reason(errno, host);
        return false;
      }
      kept = true;
    }
    if (!kept) {
      if (error) *error = "too many recovery files at " + host;
      return false;
    }
  }
  if (!WriteHostFileSafely(host, bytes, kRecoveryWrite)) {
    if (error) *error = reason(errno, host);
    return false;
  }
  return true;
}

}  // namespace

std::string Shell::RecoveryFileFor(const std::string& scriptPath) {
  if (scriptPath.empty()) return "";
  const std::string host = HostPath(scriptPath + kRecoverySuffix);
  if (!host.empty() && HostExists(host)) return scriptPath + kRecoverySuffix;
  const std::string scriptHost = HostPath(scriptPath);
  if (scriptHost.empty()) return "";
  const std::string name = FallbackName(scriptHost);
  for (const std::string& dir : FallbackDirs()) {
    if (HostExists(dir + "/" + name)) return dir + "/" + name;
  }
  return "";
}

std::string Shell::WriteRecoveryFile(std::string* error) {
  ShellState& s = state_;
  if (!ScriptChanged() || s.ScriptPath.empty()) return "";
  const int last = LastNonEmpty(s.ScriptLines, kScriptMaxLines);
  const std::string bytes = JoinScriptText(s.ScriptLines, 1, std::min(last + 1, kScriptMaxLines));
  auto reason = [this](int err, const std::string& host) { return ErrorReason(err, host); };

  const std::string dosPath = s.ScriptPath + kRecoverySuffix;
  const std::string host = HostPath(dosPath);
  const std::string scriptHost = HostPath(s.ScriptPath);
  std::string besideError;
  if (host.empty() || host == scriptHost) {
    besideError = "no place for a recovery file beside " + s.ScriptPath;
  } else if (WriteRecoveryAt(host, bytes, &besideError, reason)) {
    return dosPath;
  }
  // The script's directory takes none (full, read-only): a place of the user's own.
  if (!scriptHost.empty()) {
    const std::string name = FallbackName(scriptHost);
    for (const std::string& dir : FallbackDirs()) {
      std::string ignored;
      if (MakeDirs(dir) && WriteRecoveryAt(dir + "/" + name, bytes, &ignored, reason)) {
        if (error) *error = besideError;
        return dir + "/" + name;
      }
    }
  }
  if (error) *error = besideError;
  return "";
}

}  // namespace tessaly
