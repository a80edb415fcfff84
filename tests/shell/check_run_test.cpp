// tessaly --check through the real binary and through RunCheck: the GNU and JSON forms, exit
// statuses, standard input, drives, and names found from the script's own directory.
#include "shell/check_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_tree.h"

extern char** environ;

namespace tessaly {
namespace {

using testing::TempTree;

struct RunResult {
  int status = -1;
  std::string out, err;
};

std::string Slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// The binary with args, in dir, standard input from stdinFile, without a terminal anywhere
// (TERM unset; standard streams are files).
RunResult RunBinary(const TempTree& t, const std::string& dir, std::vector<std::string> args,
                    const std::string& stdinFile = "/dev/null") {
  const std::string out = t.Path("stdout"), err = t.Path("stderr");
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, stdinFile.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  args.insert(args.begin(), TESSALY_BINARY);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStrings;
  for (char** e = environ; *e; ++e) {
    if (std::string(*e).rfind("TERM=", 0) != 0) envStrings.emplace_back(*e);
  }
  std::vector<char*> env;
  for (std::string& e : envStrings) env.push_back(e.data());
  env.push_back(nullptr);
  const std::string old = std::filesystem::current_path().string();
  std::filesystem::current_path(dir);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, TESSALY_BINARY, &fa, nullptr, argv.data(), env.data());
  std::filesystem::current_path(old);
  posix_spawn_file_actions_destroy(&fa);
  RunResult r;
  if (rc != 0) return r;
  int ws = 0;
  waitpid(pid, &ws, 0);
  r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
  r.out = Slurp(out);
  r.err = Slurp(err);
  return r;
}

// <tmp>/SHOWS/SHOW1.SPT names files of SHOWS; <tmp>/ART is mounted as D: by the tests.
struct CheckTree {
  TempTree t{"check-run"};
  CheckTree() {
    t.Write("SHOWS/PIC1.PCX");
    t.Write("SHOWS/TUNE.MUS");
    t.Write("ART/LOGO.GIF");
    t.Write("SHOWS/SHOW1.SPT",
            "SHOW @ 100,50 PIC1.PCX 14\r\n"
            "XPlay tune.mus\r\n"
            "Sparkle 3\r\n");  // a warning only
    t.Write("SHOWS/BAD.SPT",
            ":TOP\r\n"
            "SHOW @ 1,2 GONE.PCX 3\r\n"
            "GOTO :END\r\n");
  }
};

TEST(CheckRun, GnuLinesExitStatusAndNoTerminal) {
  CheckTree c;
  const std::string shows = c.t.Path("SHOWS");
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* out;
    const char* errHas;
  };
  const Case cases[] = {
      {{"--check", "SHOW1.SPT"},
       0,
       "SHOW1.SPT:3:1: warning: unknown command \"Sparkle\" [unknown-command]\n",
       ""},
      {{"--check", "BAD.SPT"},
       1,
       "BAD.SPT:2:12: error: picture file \"GONE.PCX\" not found [missing-file]\n"
       "BAD.SPT:3:7: error: no line defines the label \":END\" [missing-label]\n",
       ""},
      // One file unreadable: the others are still checked, and the status says so.
      {{"--check", "NOSUCH.SPT", "BAD.SPT"},
       2,
       "BAD.SPT:2:12: error: picture file \"GONE.PCX\" not found [missing-file]\n"
       "BAD.SPT:3:7: error: no line defines the label \":END\" [missing-label]\n",
       "tessaly: NOSUCH.SPT: No such file or directory"},
      {{"--check", "."}, 2, "", "tessaly: .: "},
      {{"--check"}, 2, "", "--check needs the script files"},
      {{"--check", "--format=xml", "BAD.SPT"}, 2, "", "--format takes gnu or json"},
      {{"--format=json", "BAD.SPT"}, 2, "", "--format goes with --check"},
      {{"--check", "--drive", "Q=/no/such/dir", "SHOW1.SPT"}, 2, "", "tessaly: "},
  };
  for (const Case& k : cases) {
    std::string all;
    for (const auto& a : k.args) all += a + " ";
    SCOPED_TRACE(all);
    const RunResult r = RunBinary(c.t, shows, k.args);
    EXPECT_EQ(r.status, k.status);
    EXPECT_EQ(r.out, k.out);
    EXPECT_NE(r.err.find(k.errHas), std::string::npos) << r.err;
    if (k.errHas[0] == '\0') {
      EXPECT_EQ(r.err, "");
    }
    EXPECT_EQ((r.out + r.err).find('\x1b'), std::string::npos) << "a terminal sequence";
  }
}

TEST(CheckRun, NamesAreFoundFromTheScriptsDirectoryAndThroughTheDrives) {
  CheckTree c;
  c.t.Write("SHOWS/ART.SPT", "SHOW @ 0,0 D:\\LOGO.GIF 1\r\nSHOW @ 0,0 ..\\ART\\LOGO.GIF 1\r\n");
  // From the parent directory: the script's names are still its own directory's.
  const RunResult r =
      RunBinary(c.t, c.t.root().string(),
                {"--check", "--drive", "D=" + c.t.Path("ART"), "SHOWS/SHOW1.SPT", "SHOWS/ART.SPT"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "SHOWS/SHOW1.SPT:3:1: warning: unknown command \"Sparkle\" [unknown-command]\n");
  // Without the mount, D: is no drive.
  const RunResult without = RunBinary(c.t, c.t.Path("SHOWS"), {"--check", "ART.SPT"});
  EXPECT_EQ(without.status, 1);
  EXPECT_EQ(without.out,
            "ART.SPT:1:12: error: picture file \"D:\\LOGO.GIF\" not found (its drive is not "
            "mounted) [missing-file]\n");
}

TEST(CheckRun, JsonIsOneArrayOverAllFilesAndStandardInputIsDash) {
  CheckTree c;
  const RunResult r =
      RunBinary(c.t, c.t.Path("SHOWS"), {"--check", "--format", "json", "-", "SHOW1.SPT"},
                c.t.Path("SHOWS/BAD.SPT"));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "[\n"
            "{\"file\": \"-\", \"line\": 2, \"column\": 12, \"severity\": \"error\", \"code\": "
            "\"missing-file\", \"message\": \"picture file \\\"GONE.PCX\\\" not found\"},\n"
            "{\"file\": \"-\", \"line\": 3, \"column\": 7, \"severity\": \"error\", \"code\": "
            "\"missing-label\", \"message\": \"no line defines the label \\\":END\\\"\"},\n"
            "{\"file\": \"SHOW1.SPT\", \"line\": 3, \"column\": 1, \"severity\": \"warning\", "
            "\"code\": \"unknown-command\", \"message\": \"unknown command \\\"Sparkle\\\"\"}\n"
            "]\n");
  const RunResult clean = RunBinary(c.t, c.t.Path("SHOWS"), {"--check", "--format=json", "-"});
  EXPECT_EQ(clean.status, 0);
  EXPECT_EQ(clean.out, "[\n]\n");
}

TEST(CheckRun, ScriptTextInAMessageComesOutAsUtf8AndControlsEscaped) {
  CheckTree c;
  // A code page 437 e-acute (130) and a tab-free control (1) in an unknown command.
  c.t.Write("SHOWS/ODD.SPT", std::string("Caf\x82\x01 3\r\n"));
  const RunResult gnu = RunBinary(c.t, c.t.Path("SHOWS"), {"--check", "ODD.SPT"});
  EXPECT_EQ(gnu.out,
            "ODD.SPT:1:1: warning: unknown command \"Caf\xC3\xA9\xE2\x98\xBA\" "
            "[unknown-command]\n");
}

}  // namespace
}  // namespace tessaly
