#include "shell/check_run.h"

#include <errno.h>
#include <string.h>

#include <filesystem>
#include <vector>

#include "dos/dos.h"
#include "script/checker.h"
#include "script/report.h"
#include "shell/script_file.h"

namespace tessaly {
namespace {

// A checked file is read whole, however long; this only guards against a mistaken argument
// (a disk image) filling memory.
constexpr size_t kCheckMaxBytes = 64u << 20;

bool ReadStream(FILE* in, std::string& bytes, std::string& why) {
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, in)) > 0) {
    bytes.append(buf, n);
    if (bytes.size() > kCheckMaxBytes) {
      why = "more than 64 MiB: not a script";
      return false;
    }
  }
  if (ferror(in)) {
    why = strerror(errno);
    return false;
  }
  return true;
}

bool ReadFile(const std::string& path, std::string& bytes, std::string& why) {
  bool more = false;
  if (!ReadHostFile(path, bytes, &more, kCheckMaxBytes)) {
    why = errno == EBADF ? "not a regular file" : strerror(errno);
    return false;
  }
  if (more) {
    why = "more than 64 MiB: not a script";
    return false;
  }
  return true;
}

// Makes the directory of the script current on the drives, so that its relative names are
// found as the player, started there, finds them.
void EnterDirectoryOf(Dos& dos, const std::string& path, const std::string& startDir) {
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::absolute(startDir + "/" + path, ec).parent_path();
  const std::string dosDir = dos.DosPath(dir.string());
  if (dosDir.size() < 2) return;
  dos.ChangeDrive(dosDir.substr(0, 1));
  dos.ChangeDir(dosDir);
}

}  // namespace

int RunCheck(const Options& options, const std::string& startDir, FILE* in, FILE* out, FILE* err) {
  std::vector<DriveMount> mounts;
  for (const auto& [letter, dir] : options.drives) mounts.push_back({letter, dir});
  {
    const Dos drives(startDir, mounts);
    if (!drives.StartupError().empty()) {
      fprintf(err, "tessaly: %s\n", drives.StartupError().c_str());
      return 2;
    }
  }
  int status = 0;
  const bool json = options.checkFormat == "json";
  bool firstObject = true;
  if (json) fputs("[\n", out);
  for (const std::string& file : options.arguments) {
    std::string bytes, why;
    const bool isStdin = file == "-";
    if (!(isStdin ? ReadStream(in, bytes, why) : ReadFile(file, bytes, why))) {
      fprintf(err, "tessaly: %s: %s\n", isStdin ? "standard input" : file.c_str(), why.c_str());
      status = 2;
      continue;
    }
    // A fresh set of drives per file: each starts in its own directory.
    Dos dos(startDir, mounts);
    if (!isStdin) EnterDirectoryOf(dos, file, startDir);
    StringArray lines = SplitScriptText(bytes, 1 << 30);
    lines.insert(lines.begin(), "");  // line numbers from 1
    script::Checker checker(dos);
    checker.Check(lines);
    const std::vector<script::Finding> findings = checker.Findings();
    if (json) {
      const std::string objects = script::JsonObjects(file, findings);
      if (!objects.empty()) {
        if (!firstObject) fputs(",\n", out);
        fputs(objects.c_str(), out);
        firstObject = false;
      }
    } else {
      fputs(script::GnuReport(file, findings).c_str(), out);
    }
    if (checker.ErrorCount() > 0 && status == 0) status = 1;
  }
  if (json) fputs(firstObject ? "]\n" : "\n]\n", out);
  return status;
}

}  // namespace tessaly
