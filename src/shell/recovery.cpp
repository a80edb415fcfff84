// Recovery copies of a script whose terminal went away before it was saved.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>

#include "console/strings.h"
#include "shell/script_file.h"
#include "shell/shell.h"

namespace tessaly {
namespace {

constexpr char kRecoverySuffix[] = ".SAV";
constexpr int kMaxKeptRecoveries = 999;

bool HostExists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

}  // namespace

std::string Shell::RecoveryFileFor(const std::string& scriptPath) {
  if (scriptPath.empty()) return "";
  const std::string host = HostPath(scriptPath + kRecoverySuffix);
  return !host.empty() && HostExists(host) ? scriptPath + kRecoverySuffix : "";
}

std::string Shell::WriteRecoveryFile(std::string* error) {
  ShellState& s = state_;
  if (!ScriptChanged() || s.ScriptPath.empty()) return "";
  const std::string dosPath = s.ScriptPath + kRecoverySuffix;
  const std::string host = HostPath(dosPath);
  if (host.empty() || host == HostPath(s.ScriptPath)) {
    if (error) *error = "no place for a recovery file beside " + s.ScriptPath;
    return "";
  }
  // An older recovery file is the only copy of earlier lost work: move it to the first free
  // numbered name rather than write over it.
  if (HostExists(host)) {
    bool kept = false;
    for (int n = 1; n <= kMaxKeptRecoveries && !kept; ++n) {
      const std::string older = host + "." + std::to_string(n);
      if (HostExists(older)) continue;
      if (rename(host.c_str(), older.c_str()) != 0) {
        if (error) *error = ErrorReason(errno, host);
        return "";
      }
      kept = true;
    }
    if (!kept) {
      if (error) *error = "too many recovery files beside " + s.ScriptPath;
      return "";
    }
  }
  const int last = LastNonEmpty(s.ScriptLines, kScriptMaxLines);
  const std::string bytes = JoinScriptText(s.ScriptLines, 1, std::min(last + 1, kScriptMaxLines));
  if (!WriteHostFileSafely(host, bytes)) {
    if (error) *error = ErrorReason(errno, host);
    return "";
  }
  return dosPath;
}

}  // namespace tessaly
