// The journal's files on disk: the atomic write, the places, the owner, the recovery files a
// start finds, and what a kill at any moment of a write or a save leaves.
#include "journal/journal.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "shell/script_file.h"
#include "support/temp_tree.h"

namespace tessaly {
namespace {

namespace fs = std::filesystem;
using testing::TempTree;

// A child process that runs body and then waits to be killed; the parent goes on once body
// is done. Killed and reaped when it goes out of scope.
class Child {
 public:
  explicit Child(const std::function<void()>& body) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      body();
      if (write(fds[1], "1", 1) != 1) _exit(3);
      for (;;) pause();
    }
    close(fds[1]);
    char c;
    ready_ = read(fds[0], &c, 1) == 1;
    close(fds[0]);
  }
  ~Child() { Kill(); }
  bool ready() const { return ready_; }
  pid_t pid() const { return pid_; }
  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  bool ready_ = false;
};

// Runs body in a child process and waits for it; its wait status.
int RunInChild(const std::function<void()>& body) {
  const pid_t pid = fork();
  if (pid == 0) {
    body();
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

// An environment variable set for a test's length, put back afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    had_ = getenv(name) != nullptr;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (had_) {
      setenv(name_, old_.c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

std::vector<std::string> Names(const std::vector<RecoveryFile>& files) {
  std::vector<std::string> names;
  for (const RecoveryFile& f : files) names.push_back(fs::path(f.path).filename().string());
  return names;
}

TEST(WriteFileAtomically, ReplacesTheFileForItsOwnerAloneAndLeavesNoTemporaryFile) {
  TempTree tree;
  const std::string path = tree.Write("A.SAV", "old\r\n");
  chmod(path.c_str(), 0644);
  std::string why;
  ASSERT_TRUE(WriteFileAtomically(path, "new\r\n", why)) << why;
  EXPECT_EQ(tree.Read("A.SAV"), "new\r\n");
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  int entries = 0;
  for (const auto& e : fs::directory_iterator(tree.root())) entries += e.exists() ? 1 : 0;
  EXPECT_EQ(entries, 1);
}

// What stands in the journal's place and is not a regular file is never written through or over.
TEST(WriteFileAtomically, RefusesWhatIsNotARegularFile) {
  TempTree tree;
  tree.Write("victim", "theirs");
  fs::create_symlink(tree.root() / "victim", tree.root() / "LINK.SAV");
  fs::create_directory(tree.root() / "DIR.SAV");
  mkfifo(tree.Path("FIFO.SAV").c_str(), 0600);
  struct Case {
    const char* name;
    const char* reason;
  } cases[] = {{"LINK.SAV", "symbolic link"},
               {"DIR.SAV", "not a regular file"},
               {"FIFO.SAV", "not a regular file"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    EXPECT_FALSE(WriteFileAtomically(tree.Path(c.name), "new", why));
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
  }
  EXPECT_EQ(tree.Read("victim"), "theirs");
  EXPECT_TRUE(fs::is_symlink(tree.root() / "LINK.SAV"));
}

// A kill between the journal's write and its rename leaves the old journal whole; one after
// the rename, the new one.
TEST(WriteFileAtomically, AKillAtEitherSideOfTheRenameLeavesOneWholeFile) {
  const std::string oldText(300000, 'o'), newText(400000, 'n');
  struct Case {
    WriteStage stage;
    const std::string* expected;
  } cases[] = {{WriteStage::kFlushed, &oldText}, {WriteStage::kRenamed, &newText}};
  for (const Case& c : cases) {
    TempTree tree;
    const std::string path = tree.Write("A.SAV", oldText);
    const int status = RunInChild([&] {
      std::string why;
      WriteFileAtomically(path, newText, why, [&](WriteStage s) {
        if (s == c.stage) raise(SIGKILL);
      });
    });
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_TRUE(tree.Read("A.SAV") == *c.expected);
  }
}

// The temporary file of a journal write cut short by a kill goes when the next journal takes
// the place; the script's own files stay.
TEST(Journal, ATemporaryFileAKillLeftGoesWithTheNextClaim) {
  TempTree tree;
  const std::string script = tree.Write("SHOWS/SHOW.SPT", "saved\r\n");
  tree.Write("SHOWS/.SHOW.SPT.XAbc12", "the script's own save");
  const int status = RunInChild([&] {
    Journal j(script);
    std::string why;
    j.Write("lost\r\n", why, [](WriteStage s) {
      if (s == WriteStage::kFlushed) raise(SIGKILL);
    });
  });
  ASSERT_TRUE(WIFSIGNALED(status));
  const auto hidden = [&] {
    int n = 0;
    for (const auto& e : fs::directory_iterator(tree.root() / "SHOWS"))
      n += e.path().filename().string().rfind(".SHOW.SPT.SAV.", 0) == 0 ? 1 : 0;
    return n;
  };
  EXPECT_EQ(hidden(), 2);  // the owner file and the temporary file
  Journal next(script);
  std::string why;
  ASSERT_TRUE(next.Write("next\r\n", why)) << why;
  EXPECT_EQ(hidden(), 1);  // the owner file
  EXPECT_TRUE(tree.Exists("SHOWS/.SHOW.SPT.XAbc12"));
  EXPECT_EQ(tree.Read("SHOWS/SHOW.SPT.SAV"), "next\r\n");
}

// A write cut short by the file-size limit (EFBIG) or any other failure keeps the old file.
TEST(WriteFileAtomically, AFailedWriteKeepsTheOldFile) {
  TempTree tree;
  const std::string path = tree.Write("A.SAV", "old journal\r\n");
  const int status = RunInChild([&] {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{100, 100};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::string why;
    const bool ok = WriteFileAtomically(path, std::string(5000, 'x'), why);
    _exit(!ok && why.find("File too large") != std::string::npos ? 0 : 1);
  });
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(tree.Read("A.SAV"), "old journal\r\n");
  int entries = 0;
  for (const auto& e : fs::directory_iterator(tree.root())) entries += e.exists() ? 1 : 0;
  EXPECT_EQ(entries, 1);  // no temporary file left
}

// A save killed at random moments: the script is always the old text or the new one, whole.
TEST(SaveKill, AScriptSavedAndKilledIsAlwaysOneWholeVersion) {
  TempTree tree;
  const std::string a(2000 * 40, 'a'), b(2000 * 60, 'b');
  const std::string path = tree.Write("SHOW.SPT", a);
  std::mt19937 random(20270104);
  for (int run = 0; run < 20; ++run) {
    const pid_t pid = fork();
    if (pid == 0) {
      for (int i = 0;; ++i) WriteHostFileSafely(path, i % 2 ? a : b);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    const std::string now = tree.Read("SHOW.SPT");
    ASSERT_TRUE(now == a || now == b) << "run " << run << ": " << now.size() << " bytes";
  }
}

TEST(JournalPlaces, BesideTheScriptThenTheUsersPlacesByItsDirectory) {
  TempTree tree;
  ScopedEnv state("XDG_STATE_HOME", tree.Path("state")), home("HOME", tree.Path("home"));
  const std::vector<std::string> one = JournalPlaces(tree.Path("ONE/SHOW.SPT"));
  const std::vector<std::string> two = JournalPlaces(tree.Path("TWO/SHOW.SPT"));
  ASSERT_EQ(one.size(), 4u);
  EXPECT_EQ(one[0], tree.Path("ONE/SHOW.SPT.SAV"));
  EXPECT_EQ(one[1].rfind(tree.Path("state/tessaly/SHOW.SPT-"), 0), 0u) << one[1];
  EXPECT_EQ(one[2].rfind(tree.Path("home/.local/state/tessaly/SHOW.SPT-"), 0), 0u) << one[2];
  EXPECT_EQ(one[3].rfind("/tmp/SHOW.SPT-", 0), 0u) << one[3];
  // Two scripts of one name in two directories keep apart.
  EXPECT_NE(one[1], two[1]);
  EXPECT_EQ(OwnerFileOf(one[0]), tree.Path("ONE/.SHOW.SPT.SAV.owner"));
}

// The recovery files of a script, newest first, from every place; nothing else counts.
TEST(FindRecoveryFiles, EveryRecoveryFileOfTheScriptNewestFirst) {
  TempTree tree;
  ScopedEnv state("XDG_STATE_HOME", tree.Path("state"));
  const std::string script = tree.Dir("SHOWS") + "/SHOW.SPT";
  const std::string away = JournalPlaces(script)[1];
  fs::create_directories(fs::path(away).parent_path());
  const auto file = [&](const std::string& path, int secondsAgo) {
    std::ofstream(path) << "x";
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::seconds(secondsAgo));
  };
  file(script + ".SAV", 30);
  file(script + ".SAV.1", 10);
  file(script + ".SAV.12", 50);
  file(away, 20);
  file(away + ".1", 40);
  // Not recovery files of this script.
  file(script + ".SAV.bak", 1);
  file(script + ".SAV.0", 1);
  file(tree.Path("SHOWS/OTHER.SPT.SAV"), 1);
  file(tree.Path("SHOWS/.SHOW.SPT.SAV.owner"), 1);
  fs::create_symlink(script + ".SAV", script + ".SAV.2");
  file(script + ".SAV.3", 1);
  if (geteuid() == 0 && chown((script + ".SAV.3").c_str(), 4242, 4242) != 0) FAIL();
  if (geteuid() != 0) fs::remove(script + ".SAV.3");  // another user's file takes root to make
  const std::string awayName = fs::path(away).filename().string();
  EXPECT_EQ(Names(FindRecoveryFiles(script)),
            (std::vector<std::string>{"SHOW.SPT.SAV.1", awayName, "SHOW.SPT.SAV", awayName + ".1",
                                      "SHOW.SPT.SAV.12"}));
}

// The owner of a journal is known while it lives, however it ends; a second journal passes over
// a place a live owner holds, and takes it once the owner is gone.
TEST(Journal, ALiveOwnerIsKnownAndItsPlaceIsPassedOver) {
  TempTree tree;
  ScopedEnv state("XDG_STATE_HOME", tree.Path("state"));
  const std::string script = tree.Write("SHOWS/SHOW.SPT", "saved\r\n");
  const std::string beside = script + ".SAV";
  Child first([&] {
    // Kept for the child's life, which ends with a kill: its lock is held until then.
    Journal* j = new Journal(script);
    std::string why;
    if (!j->Write("first\r\n", why)) _exit(2);
  });
  ASSERT_TRUE(first.ready());
  JournalOwner owner = OwnerOf(beside);
  EXPECT_TRUE(owner.alive);
  EXPECT_EQ(owner.pid, first.pid());

  Journal second(script);
  std::string why;
  ASSERT_TRUE(second.Write("second\r\n", why));
  EXPECT_NE(second.path(), beside);
  EXPECT_NE(why.find("another Tessaly"), std::string::npos) << why;
  EXPECT_EQ(tree.Read("SHOWS/SHOW.SPT.SAV"), "first\r\n");

  first.Kill();
  owner = OwnerOf(beside);
  EXPECT_FALSE(owner.alive);
  // The killed owner's journal is kept under a numbered name when a new journal takes the place.
  Journal third(script);
  ASSERT_TRUE(third.Write("third\r\n", why)) << why;
  EXPECT_EQ(third.path(), beside);
  EXPECT_EQ(tree.Read("SHOWS/SHOW.SPT.SAV"), "third\r\n");
  EXPECT_EQ(tree.Read("SHOWS/SHOW.SPT.SAV.1"), "first\r\n");
  EXPECT_TRUE(OwnerOf(beside).alive);
  // Saved: every file it wrote goes; the other journal's stays.
  third.Remove();
  EXPECT_FALSE(tree.Exists("SHOWS/SHOW.SPT.SAV"));
  EXPECT_FALSE(tree.Exists("SHOWS/.SHOW.SPT.SAV.owner"));
  EXPECT_TRUE(tree.Exists("SHOWS/SHOW.SPT.SAV.1"));
  second.Remove();
  EXPECT_FALSE(fs::exists(JournalPlaces(script)[1]));
}

// A recovered file is written over in place, or removed once its text is in the journal.
TEST(Journal, AnAdoptedRecoveryFileGivesWayToTheJournal) {
  TempTree tree;
  const std::string script = tree.Write("SHOWS/SHOW.SPT", "saved\r\n");
  tree.Write("SHOWS/SHOW.SPT.SAV", "recovered\r\n");
  tree.Write("SHOWS/SHOW.SPT.SAV.1", "older\r\n");
  {
    Journal j(script);
    j.Adopt(script + ".SAV");
    std::string why;
    ASSERT_TRUE(j.Write("recovered and more\r\n", why)) << why;
    EXPECT_EQ(tree.Read("SHOWS/SHOW.SPT.SAV"), "recovered and more\r\n");
    EXPECT_FALSE(tree.Exists("SHOWS/SHOW.SPT.SAV.2"));  // not kept aside: it was taken
  }
  tree.Write("SHOWS/SHOW.SPT.SAV", "kept\r\n");
  {
    Journal j(script);
    j.Adopt(script + ".SAV.1");
    std::string why;
    ASSERT_TRUE(j.Write("older and more\r\n", why)) << why;
    EXPECT_FALSE(tree.Exists("SHOWS/SHOW.SPT.SAV.1"));
    EXPECT_EQ(tree.Read("SHOWS/SHOW.SPT.SAV"), "older and more\r\n");
    EXPECT_EQ(tree.Read("SHOWS/SHOW.SPT.SAV.2"), "kept\r\n");
  }
  // The owner's name goes with the process; the journal stays for the next start.
  EXPECT_TRUE(tree.Exists("SHOWS/SHOW.SPT.SAV"));
  EXPECT_FALSE(tree.Exists("SHOWS/.SHOW.SPT.SAV.owner"));
}

TEST(LinesDiffering, CountsWhatOneTextLacksOfTheOther) {
  using Lines = std::vector<std::string>;
  struct Case {
    const char* what;
    Lines a, b;
    int differ;
  } cases[] = {
      {"same", {"A", "B"}, {"A", "B"}, 0},
      {"one changed", {"A", "B", "C"}, {"A", "X", "C"}, 1},
      {"one added", {"A", "B"}, {"A", "NEW", "B"}, 1},
      {"two removed", {"A", "B", "C", "D"}, {"A", "D"}, 2},
      {"moved down by an insert at the top", {"A", "B", "C"}, {"N", "A", "B", "C"}, 1},
      {"from nothing", {}, {"A", "B"}, 2},
      {"all new", {"A", "B"}, {"X", "Y", "Z"}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(LinesDiffering(c.a, c.b), c.differ);
    EXPECT_EQ(LinesDiffering(c.b, c.a), c.differ);
  }
}

}  // namespace
}  // namespace tessaly
