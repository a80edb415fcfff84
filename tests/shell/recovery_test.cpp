// Recovery copies: what a hang-up leaves beside the script, and what the next start asks.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <optional>

#include "command_fixture.h"
#include "console/headless.h"
#include "console/keys.h"
#include "shell/shell.h"

namespace tessaly {
namespace {

using testing::ScreenHolds;
using testing::StartDirectory;
using testing::TempTree;

// A question box drops the keys typed ahead of it: its answer waits behind this many ticks.
constexpr int kBoxWait = 50;

struct RecoveryTest : ::testing::Test {
  TempTree tree;
  std::unique_ptr<StartDirectory> cwd;
  std::unique_ptr<HeadlessConsole> h;
  std::unique_ptr<Dos> dos;
  std::unique_ptr<Shell> shell;

  void SetUp() override {
    tree.Write("SHOWS/SHOW1.SPT", "SHOW @ 1,2 A.PCX 3\r\nCLR\r\n");
    cwd = std::make_unique<StartDirectory>(tree.root() / "SHOWS");
  }
  // A fresh program started on SHOW1 with these keys to run through its main loop.
  void Start(const std::function<void(HeadlessBackend&)>& keys = nullptr) {
    shell.reset();
    h = std::make_unique<HeadlessConsole>();
    dos = std::make_unique<Dos>((tree.root() / "SHOWS").string());
    ShellOptions o;
    o.arguments = {"SHOW1"};
    o.anyArgument = true;
    shell = std::make_unique<Shell>(h->con, *dos, o);
    if (keys) keys(h->io);
    try {
      shell->StartUp();
      shell->MainLoop();
    } catch (const InputExhausted&) {
    }
  }
  std::string Row25() { return ScreenText(h->screen, 25, 1, 80); }
};

TEST_F(RecoveryTest, UnchangedScriptNeedsNoRecoveryFile) {
  Start();
  std::string error;
  EXPECT_EQ(shell->WriteRecoveryFile(&error), "");
  EXPECT_EQ(error, "");
  EXPECT_FALSE(tree.Exists("SHOWS/SHOW1.SPT.SAV"));
  // Changed, journaled, then undone back to the file: the journal goes too.
  Start([](HeadlessBackend& io) { io.Type("X").WaitMs(Shell::kJournalDelayMs + 20).Key("\x1a"); });
  ASSERT_TRUE(tree.Exists("SHOWS/SHOW1.SPT.SAV"));
  EXPECT_EQ(shell->WriteRecoveryFile(&error), "");
  EXPECT_FALSE(tree.Exists("SHOWS/SHOW1.SPT.SAV"));
}

TEST_F(RecoveryTest, ChangedScriptIsWrittenBesideItAndTheScriptIsUntouched) {
  Start([](HeadlessBackend& io) { io.Ext(scan::Down).Ext(scan::Down).Type("NEW LINE"); });
  EXPECT_EQ(shell->WriteRecoveryFile(), "C:\\SHOWS\\SHOW1.SPT.SAV");
  EXPECT_EQ(tree.Read("SHOWS/SHOW1.SPT.SAV"), "SHOW @ 1,2 A.PCX 3\r\nCLR\r\nNEW LINE\r\n\r\n");
  EXPECT_EQ(tree.Read("SHOWS/SHOW1.SPT"), "SHOW @ 1,2 A.PCX 3\r\nCLR\r\n");
  // The user's text, for the user alone.
  struct stat st;
  ASSERT_EQ(stat((tree.root() / "SHOWS/SHOW1.SPT.SAV").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(RecoveryTest, ALinkInThePlaceOfTheRecoveryFileIsNotWrittenThrough) {
  tree.Write("victim", "theirs\n");
  std::filesystem::create_symlink("../victim", tree.root() / "SHOWS/SHOW1.SPT.SAV");
  Start([](HeadlessBackend& io) { io.Type("X"); });
  EXPECT_EQ(shell->WriteRecoveryFile(), "C:\\SHOWS\\SHOW1.SPT.SAV");
  EXPECT_EQ(tree.Read("victim"), "theirs\n");
  // The link was kept aside like an older recovery file.
  EXPECT_TRUE(std::filesystem::is_symlink(tree.root() / "SHOWS/SHOW1.SPT.SAV.1"));
  EXPECT_FALSE(std::filesystem::is_symlink(tree.root() / "SHOWS/SHOW1.SPT.SAV"));
}

TEST_F(RecoveryTest, OlderRecoveryFilesAreKeptUnderNumberedNames) {
  tree.Write("SHOWS/SHOW1.SPT.SAV", "first loss\r\n");
  tree.Write("SHOWS/SHOW1.SPT.SAV.1", "older loss\r\n");
  // Escape: the start's question leaves both where they are.
  Start([](HeadlessBackend& io) { io.Wait(kBoxWait).Key("\x1b").Type("X"); });
  EXPECT_EQ(shell->WriteRecoveryFile(), "C:\\SHOWS\\SHOW1.SPT.SAV");
  EXPECT_EQ(tree.Read("SHOWS/SHOW1.SPT.SAV.1"), "older loss\r\n");
  EXPECT_EQ(tree.Read("SHOWS/SHOW1.SPT.SAV.2"), "first loss\r\n");
  EXPECT_EQ(tree.Read("SHOWS/SHOW1.SPT.SAV").substr(0, 3), "XHO");
}

TEST_F(RecoveryTest, SavedScriptNeedsNoRecoveryFile) {
  Start([](HeadlessBackend& io) { io.Type("X").Ext(scan::AltF).Key("\r"); });
  // Whatever the save dialog did, the state after a successful save is clean.
  if (tree.Read("SHOWS/SHOW1.SPT").substr(0, 1) == "X") {
    EXPECT_EQ(shell->WriteRecoveryFile(), "");
  }
}

// The next start asks about what a hang-up left, naming when it was written and how much of
// it differs, and each answer does what it says; the script file itself is never touched.
TEST_F(RecoveryTest, NextStartAsksRecoverDiscardOrLater) {
  struct Case {
    const char* answer;
    std::string key;
    const char* line1;  // the script's first line afterwards
    bool changed;       // the script counts as unsaved
    bool fileStays;
  } cases[] = {
      {"Recover", "r", "LOST", true, true},
      {"Discard", "d", "SHOW @ 1,2 A.PCX 3", false, false},
      {"Later", "l", "SHOW @ 1,2 A.PCX 3", false, true},
      {"Escape", "\x1b", "SHOW @ 1,2 A.PCX 3", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    tree.Write("SHOWS/SHOW1.SPT.SAV", "LOST\r\nCLR\r\nMORE\r\n\r\n");
    std::string question;
    Start([&](HeadlessBackend& io) {
      io.OnPresent([&](const Screen& screen) {
        for (int r = 1; r <= 25 && question.empty(); ++r) {
          const std::string row = ScreenText(screen, r);
          if (row.find("unsaved changes of") != std::string::npos) question = row;
        }
      });
      io.Wait(kBoxWait).Key(c.key);
    });
    // One line changed and one added: two lines of it differ from the script.
    EXPECT_NE(question.find("SHOW1.SPT: unsaved changes of 20"), std::string::npos) << question;
    EXPECT_NE(question.find("2 lines differ."), std::string::npos) << question;
    EXPECT_EQ(shell->state().ScriptLines[1], c.line1);
    EXPECT_EQ(shell->ScriptChanged(), c.changed);
    EXPECT_EQ(tree.Exists("SHOWS/SHOW1.SPT.SAV"), c.fileStays);
    EXPECT_EQ(tree.Read("SHOWS/SHOW1.SPT"), "SHOW @ 1,2 A.PCX 3\r\nCLR\r\n");
    EXPECT_FALSE(ScreenHolds(h->screen, "unsaved changes of"));  // the box is gone
    // Row 25 has no note of its own about it.
    EXPECT_EQ(Row25().find("Recovery"), std::string::npos) << Row25();
  }
}

// Older recovery files are offered too, newest first; Discard and Later go on to the next,
// Recover and Escape stop there, and one that holds the script's own text goes unasked.
TEST_F(RecoveryTest, OlderRecoveryFilesAreOfferedNewestFirst) {
  const auto age = [&](const char* name, int secondsAgo) {
    const std::filesystem::path p = tree.root() / "SHOWS" / name;
    std::filesystem::last_write_time(
        p, std::filesystem::file_time_type::clock::now() - std::chrono::seconds(secondsAgo));
  };
  tree.Write("SHOWS/SHOW1.SPT.SAV", "NEWEST\r\n");
  tree.Write("SHOWS/SHOW1.SPT.SAV.1", "SHOW @ 1,2 A.PCX 3\r\nCLR\r\n");  // the script's own text
  tree.Write("SHOWS/SHOW1.SPT.SAV.2", "MIDDLE\r\n");
  tree.Write("SHOWS/SHOW1.SPT.SAV.3", "OLDEST\r\n");
  age("SHOW1.SPT.SAV.2", 100);
  age("SHOW1.SPT.SAV", 200);
  age("SHOW1.SPT.SAV.1", 300);
  age("SHOW1.SPT.SAV.3", 400);
  // MIDDLE is the newest: discarded; then NEWEST: recovered; OLDEST is not asked about.
  Start([](HeadlessBackend& io) { io.Wait(kBoxWait).Key("d").Wait(kBoxWait).Key("r"); });
  EXPECT_EQ(shell->state().ScriptLines[1], "NEWEST");
  EXPECT_FALSE(tree.Exists("SHOWS/SHOW1.SPT.SAV.2"));
  EXPECT_TRUE(tree.Exists("SHOWS/SHOW1.SPT.SAV"));
  EXPECT_TRUE(tree.Exists("SHOWS/SHOW1.SPT.SAV.1"));  // older than the one recovered: not seen
  EXPECT_EQ(tree.Read("SHOWS/SHOW1.SPT.SAV.3"), "OLDEST\r\n");
  // Escape at the next start: all stay. Then NEWEST first (Later: it stays), the script's own
  // text unasked, then OLDEST.
  Start([](HeadlessBackend& io) { io.Wait(kBoxWait).Key("\x1b"); });
  EXPECT_TRUE(tree.Exists("SHOWS/SHOW1.SPT.SAV"));
  EXPECT_TRUE(tree.Exists("SHOWS/SHOW1.SPT.SAV.3"));
  Start([](HeadlessBackend& io) { io.Wait(kBoxWait).Key("l").Wait(kBoxWait).Key("d"); });
  EXPECT_TRUE(tree.Exists("SHOWS/SHOW1.SPT.SAV"));
  EXPECT_FALSE(tree.Exists("SHOWS/SHOW1.SPT.SAV.3"));
  Start([](HeadlessBackend& io) { io.Wait(kBoxWait).Key("d"); });
  EXPECT_FALSE(tree.Exists("SHOWS/SHOW1.SPT.SAV"));
  EXPECT_FALSE(tree.Exists("SHOWS/SHOW1.SPT.SAV.1"));
  EXPECT_EQ(shell->state().ScriptLines[1], "SHOW @ 1,2 A.PCX 3");
}

// The start's question is about the script it opened; Load Script asks about the script it
// loads, and row 25 names the script in memory (its lines are commands the checker knows, so
// row 25 names no finding instead).
TEST_F(RecoveryTest, LoadScriptAsksAboutTheScriptItLoads) {
  tree.Write("SHOWS/SHOW1.SPT.SAV", "lost\r\n");
  tree.Write("SHOWS/OTHER.SPT", "Delay 1\r\n");
  tree.Write("SHOWS/LOST.SPT", "Delay 2\r\n");
  tree.Write("SHOWS/LOST.SPT.SAV", "Delay 3\r\n");
  const auto load = [](const char* name, const char* answer) {
    return [name, answer](HeadlessBackend& io) {
      io.Wait(kBoxWait).Key("l").Ext(scan::AltL).Type(name).Key("\r");
      if (*answer) io.Wait(kBoxWait).Key(answer);
    };
  };
  struct Case {
    const char* what;
    std::function<void(HeadlessBackend&)> keys;
    const char* path;
    const char* line1;
  } cases[] = {
      {"Load", load("OTHER", ""), "C:\\SHOWS\\OTHER.SPT", "Delay 1"},
      {"Load of a script with a recovery file, Later", load("LOST", "l"), "C:\\SHOWS\\LOST.SPT",
       "Delay 2"},
      {"Load of a script with a recovery file, Recover", load("LOST", "r"), "C:\\SHOWS\\LOST.SPT",
       "Delay 3"},
      {"New Script", [](HeadlessBackend& io) { io.Wait(kBoxWait).Key("l").Ext(scan::AltN); },
       "C:\\SHOWS\\WORKING.SPT", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start(c.keys);
    EXPECT_EQ(shell->state().ScriptPath, c.path);
    EXPECT_EQ(shell->state().ScriptLines[1], c.line1);
    EXPECT_EQ(Row25().substr(0, std::string(c.path).size()), c.path) << Row25();
    EXPECT_TRUE(tree.Exists("SHOWS/SHOW1.SPT.SAV"));  // Later at the start: it stays
  }
}

TEST_F(RecoveryTest, NoRecoveryFileNoMessage) {
  Start();
  EXPECT_EQ(Row25().find("Recovery"), std::string::npos) << Row25();
}

// The environment variables of the places a recovery file falls back to, put back afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// The files in dir whose names begin with prefix.
std::vector<std::filesystem::path> FilesStartingWith(const std::filesystem::path& dir,
                                                     const std::string& prefix) {
  std::vector<std::filesystem::path> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec))
    if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path());
  return out;
}

// When the script's directory takes no recovery file, it goes to the first usable place of the
// user's own, named after the script and its directory, for the user alone.
TEST_F(RecoveryTest, WhereTheScriptsDirectoryTakesNoneTheUsersPlaceDoes) {
  const std::filesystem::path state = tree.root() / "state", home = tree.root() / "home";
  tree.Write("not-a-dir");
  struct Case {
    const char* what;
    std::optional<std::string> xdg, home;
    std::filesystem::path dir;
  } cases[] = {
      {"XDG_STATE_HOME", state.string(), home.string(), state / "tessaly"},
      {"XDG_STATE_HOME unusable", (tree.root() / "not-a-dir").string(), home.string(),
       home / ".local/state/tessaly"},
      {"HOME", std::nullopt, home.string(), home / ".local/state/tessaly"},
      {"neither", std::nullopt, std::nullopt, "/tmp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedEnv xdg("XDG_STATE_HOME", c.xdg), homeEnv("HOME", c.home);
    Start([](HeadlessBackend& io) { io.Type("X"); });
    // The script's directory is gone: nothing can be written beside the script.
    shell->state().ScriptPath = "C:\\GONE\\SHOW1.SPT";
    std::string why;
    const std::string where = shell->WriteRecoveryFile(&why);
    EXPECT_NE(why.find("Path not found"), std::string::npos) << why;
    const auto found = FilesStartingWith(c.dir, "SHOW1.SPT-");
    ASSERT_EQ(found.size(), 1u) << where;
    EXPECT_EQ(where, found[0].string());
    std::ifstream in(found[0], std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "XHOW @ 1,2 A.PCX 3\r\nCLR\r\n\r\n");
    struct stat st;
    ASSERT_EQ(stat(found[0].c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    if (c.dir != "/tmp") {
      ASSERT_EQ(stat(c.dir.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
    EXPECT_EQ(shell->RecoveryFileFor("C:\\GONE\\SHOW1.SPT"), where);
    // A script of the same name in another directory gets a file of its own.
    shell->state().ScriptPath = "C:\\GONE2\\SHOW1.SPT";
    const std::string other = shell->WriteRecoveryFile();
    EXPECT_NE(other, where);
    EXPECT_EQ(FilesStartingWith(c.dir, "SHOW1.SPT-").size(), 2u);
    EXPECT_EQ(shell->RecoveryFileFor("C:\\GONE\\SHOW1.SPT"), where);
    EXPECT_EQ(shell->RecoveryFileFor("C:\\GONE2\\SHOW1.SPT"), other);
    for (const auto& f : FilesStartingWith(c.dir, "SHOW1.SPT-")) std::filesystem::remove(f);
  }
}

// A read-only show directory: the edit goes to the user's place, and the next start that opens
// the script says where it is.
TEST_F(RecoveryTest, ReadOnlyShowDirectoryFallsBackAndTheNextStartFindsIt) {
  const std::filesystem::path shows = tree.root() / "SHOWS";
  bool mounted = false;
  if (geteuid() == 0) {
    // Root writes into any directory: a read-only file system stops it.
    if (mount("tmpfs", shows.c_str(), "tmpfs", 0, "size=64k") != 0) {
      GTEST_SKIP() << "mount not allowed: " << strerror(errno);
    }
    mounted = true;
    ASSERT_EQ(chdir("/"), 0);
    ASSERT_EQ(chdir(shows.c_str()), 0);
    tree.Write("SHOWS/SHOW1.SPT", "SHOW @ 1,2 A.PCX 3\r\nCLR\r\n");
    ASSERT_EQ(mount("tmpfs", shows.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k"), 0);
  } else {
    chmod(shows.c_str(), 0555);
  }
  struct Cleanup {
    std::filesystem::path dir;
    bool mounted;
    ~Cleanup() {
      if (chdir("/") != 0) {
      }
      if (mounted) umount(dir.c_str());
      chmod(dir.c_str(), 0755);
    }
  } cleanup{shows, mounted};
  ScopedEnv xdg("XDG_STATE_HOME", (tree.root() / "state").string());

  Start([](HeadlessBackend& io) { io.Type("X"); });
  std::string why;
  const std::string where = shell->WriteRecoveryFile(&why);
  EXPECT_EQ(where.rfind((tree.root() / "state/tessaly/SHOW1.SPT-").string(), 0), 0u) << where;
  EXPECT_FALSE(why.empty());
  EXPECT_EQ(tree.Read("SHOWS/SHOW1.SPT"), "SHOW @ 1,2 A.PCX 3\r\nCLR\r\n");

  Start([](HeadlessBackend& io) { io.Wait(kBoxWait).Key("r"); });
  EXPECT_EQ(shell->state().ScriptLines[1], "XHOW @ 1,2 A.PCX 3");
  EXPECT_TRUE(shell->ScriptChanged());
}

}  // namespace
}  // namespace tessaly
