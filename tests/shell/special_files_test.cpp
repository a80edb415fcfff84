// Files that are not regular files (a FIFO, a device) and links in the place of the program's own
// files: nothing waits on them, nothing reads them without end, nothing writes over them or
// through them. A start-up or a load that would wait on a FIFO hangs here (the test times out).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "command_fixture.h"
#include "console/headless.h"
#include "console/keys.h"
#include "shell/script_file.h"
#include "shell/shell.h"

namespace tessaly {
namespace {

namespace fs = std::filesystem;
using testing::CommandFixture;
using testing::StartDirectory;
using testing::TempTree;

// What stands in a file's place.
enum class Special { kFifo, kDevZero };

void MakeSpecial(const fs::path& p, Special kind) {
  fs::create_directories(p.parent_path());
  if (kind == Special::kFifo) {
    ASSERT_EQ(mkfifo(p.c_str(), 0644), 0) << p;
  } else {
    fs::create_symlink("/dev/zero", p);
  }
}

// Still the FIFO or the link to /dev/zero it was made as: not deleted, not replaced.
bool StillSpecial(const fs::path& p, Special kind) {
  struct stat st;
  if (lstat(p.c_str(), &st) != 0) return false;
  if (kind == Special::kFifo) return S_ISFIFO(st.st_mode);
  std::error_code ec;
  return S_ISLNK(st.st_mode) && fs::read_symlink(p, ec) == "/dev/zero";
}

const char* KindName(Special kind) {
  return kind == Special::kFifo ? "FIFO" : "/dev/zero";
}

struct ProgramRun {
  TempTree tree;
  std::unique_ptr<StartDirectory> cwd;
  std::unique_ptr<HeadlessConsole> h;
  std::unique_ptr<Dos> dos;
  std::unique_ptr<Shell> shell;
  bool playerStarted = false;

  ProgramRun() { cwd = std::make_unique<StartDirectory>(shows()); }
  fs::path shows() const { return tree.root() / "SHOWS"; }

  // A fresh program with these arguments, keys for its main loop, and a test player.
  void Start(std::vector<std::string> args,
             const std::function<void(HeadlessBackend&)>& keys = {}) {
    shell.reset();
    h = std::make_unique<HeadlessConsole>();
    dos = std::make_unique<Dos>(shows().string());
    ShellOptions o;
    o.anyArgument = !args.empty();
    o.arguments = std::move(args);
    o.player = "/bin/true";
    shell = std::make_unique<Shell>(h->con, *dos, o);
    shell->SetPlayerLauncher([this](const std::vector<std::string>&) { playerStarted = true; });
    if (keys) keys(h->io);
    try {
      shell->StartUp();
      shell->MainLoop();
    } catch (const InputExhausted&) {
    }
  }
  std::string Row25() const { return ScreenText(h->screen, 25, 1, 80); }
};

// A FIFO or /dev/zero as TS.CFG, as the hand-over file, or as the script the hand-over file or
// the argument names: the start goes on as if the file were missing, says so on row 25, and
// leaves the file alone.
TEST(SpecialFilesTest, AtStartUpTheyCountAsMissing) {
  struct Case {
    const char* what;
    const char* file;           // below SHOWS
    const char* handOverNames;  // nullptr: no hand-over file written
    std::vector<std::string> args;
    const char* note;
  } cases[] = {
      {"configuration", "TS.CFG", nullptr, {"SHOW1"}, "TS.CFG not read ("},
      {"hand-over file", "A_TEMP.$$$", nullptr, {}, "A_TEMP.$$$ not read ("},
      {"script of the hand-over",
       "F.SPT",
       "C:\\SHOWS\\F.SPT",
       {},
       "Not loaded (Bad file number): C:\\SHOWS\\F.SPT"},
      {"script of the argument",
       "F.SPT",
       nullptr,
       {"F"},
       "Not loaded (Bad file number): C:\\SHOWS\\F.SPT"},
  };
  for (Special kind : {Special::kFifo, Special::kDevZero}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(KindName(kind)) + " as " + c.what);
      ProgramRun run;
      run.tree.Write("SHOWS/SHOW1.SPT", "SHOW @ 1,2 A.PCX 3\r\n");
      MakeSpecial(run.shows() / c.file, kind);
      if (c.handOverNames) {
        run.tree.Write("SHOWS/A_TEMP.$$$",
                       std::string(c.handOverNames) + "\r\n 1 \r\n 1 \r\n*.PCX\r\n");
      }
      // Without an argument or a hand-over file the title screen waits its 20 ticks.
      run.Start(c.args, [](HeadlessBackend& io) { io.Wait(40); });
      // The program's own files are not read through a link either.
      std::string note = c.note;
      if (note.back() == '(') {
        note +=
            kind == Special::kFifo ? "not a regular file" : "a symbolic link stands in its place";
      }
      EXPECT_NE(run.Row25().find(note), std::string::npos) << run.Row25();
      EXPECT_TRUE(StillSpecial(run.shows() / c.file, kind));
      const ShellState& s = run.shell->state();
      if (std::string(c.file) == "TS.CFG") {
        EXPECT_EQ(s.ScriptLines[1], "SHOW @ 1,2 A.PCX 3");  // the script itself is loaded
        EXPECT_EQ(s.EditorState.textColour, 11);
      } else {
        EXPECT_EQ(s.ScriptPath, "C:\\SHOWS\\WORKING.SPT");
        EXPECT_EQ(s.ScriptLines[1], "");
      }
      // A hand-over file that was read is deleted as always.
      if (c.handOverNames) {
        EXPECT_FALSE(run.tree.Exists("SHOWS/A_TEMP.$$$"));
      }
    }
  }
}

// Load and Merge of a picked FIFO or device: refused with the drive message, the script kept.
TEST(SpecialFilesTest, APickedFileIsRefusedByLoadAndMerge) {
  struct Case {
    int item;
    const char* note;
  } cases[] = {{2, "Not loaded (Bad file number): C:\\SHOWS\\ODD.SPT"},
               {4, "Not merged (Bad file number): C:\\SHOWS\\ODD.SPT"}};
  for (Special kind : {Special::kFifo, Special::kDevZero}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(KindName(kind)) + (c.item == 2 ? " loaded" : " merged"));
      CommandFixture f;
      MakeSpecial(f.tree.root() / "SHOWS" / "ODD.SPT", kind);
      f.Line(1) = "kept";
      f.PickName("ODD.SPT");
      if (c.item == 2) f.h.io.Wait(1).Key("d");  // the question before the unsaved "kept" goes
      ASSERT_TRUE(f.Run(1, c.item));
      EXPECT_NE(ScreenText(f.h.screen, 25).find(c.note), std::string::npos)
          << ScreenText(f.h.screen, 25);
      EXPECT_EQ(f.Line(1), "kept");
      EXPECT_EQ(f.Line(2), "");
      EXPECT_EQ(f.state().ScriptPath, "C:\\SHOWS\\WORKING.SPT");
      EXPECT_TRUE(StillSpecial(f.tree.root() / "SHOWS" / "ODD.SPT", kind));
    }
  }
}

// F2, Set File Type and F10 never write over a FIFO or a device in the place of TS.CFG or
// A_TEMP.$$$, nor through a link there (which would replace a file elsewhere, or make one outside
// the show); they say so on row 25, and F10 starts no player.
TEST(SpecialFilesTest, OwnFilesAreNotWrittenOverOrThroughWhatStandsInTheirPlace) {
  struct Case {
    const char* what;
    int key;
    int then;  // the key that ends the chart or dialog the key opens; 0 for none
    const char* file;
    const char* note;
  } cases[] = {
      {"F2", scan::F2, kEscape, "TS.CFG", "Not written ("},
      {"Set File Type", scan::AltF9, kEnter, "TS.CFG", "Not written ("},
      {"F10", scan::F10, 0, "A_TEMP.$$$", "Player not started: A_TEMP.$$$ not written ("},
  };
  enum class Stand { kFifo, kLink, kDanglingLink };
  for (Stand stand : {Stand::kFifo, Stand::kLink, Stand::kDanglingLink}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (stand == Stand::kFifo   ? " on a FIFO"
                                          : stand == Stand::kLink ? " on a link"
                                                                  : " on a dangling link"));
      ProgramRun run;
      run.tree.Write("SHOWS/SHOW1.SPT", "SHOW @ 1,2 A.PCX 3\r\n");
      run.tree.Write("SHOWS/A.PCX");  // the show's picture is there: F10 asks nothing first
      run.tree.Write("victim", "not yours\n");
      const fs::path own = run.shows() / c.file;
      if (stand == Stand::kFifo) {
        ASSERT_EQ(mkfifo(own.c_str(), 0644), 0);
      } else {
        fs::create_symlink(stand == Stand::kLink ? "../victim" : "../made", own);
      }
      const int key = c.key, then = c.then;
      run.Start({"SHOW1"}, [key, then](HeadlessBackend& io) {
        io.Ext(key);
        if (then != 0) io.Key(CharKey(then));
      });
      const std::string reason =
          stand == Stand::kFifo ? "not a regular file" : "a symbolic link stands in its place";
      EXPECT_NE(run.Row25().find(std::string(c.note) + reason), std::string::npos) << run.Row25();
      EXPECT_EQ(run.tree.Read("victim"), "not yours\n");
      EXPECT_FALSE(run.tree.Exists("made"));
      struct stat st;
      ASSERT_EQ(lstat(own.c_str(), &st), 0);
      EXPECT_TRUE(stand == Stand::kFifo ? S_ISFIFO(st.st_mode) : S_ISLNK(st.st_mode));
      EXPECT_FALSE(run.playerStarted);
    }
  }
}

// A regular file is read only up to the bytes of 2000 of the longest lines: a huge one costs
// no more than that, and the load says that the rest was left out.
TEST(SpecialFilesTest, AHugeFileIsReadOnlyUpToTheLimit) {
  ProgramRun run;
  const std::string line(600, 'x');
  std::string text;
  for (int i = 0; i < 1000; ++i) text += line + "\r\n";
  run.tree.Write("SHOWS/HUGE.SPT", text);
  // And a sparse tail of 64 MB of zero bytes after it.
  fs::resize_file(run.shows() / "HUGE.SPT", text.size() + (64u << 20));
  run.Start({"HUGE"});
  const ShellState& s = run.shell->state();
  const size_t full = kReadMaxBytes / (line.size() + 2);
  EXPECT_EQ(s.ScriptLines[full], line);
  EXPECT_EQ(s.ScriptLines[full + 1], line.substr(0, kReadMaxBytes - full * (line.size() + 2)));
  EXPECT_EQ(s.ScriptLines[full + 2], "");
  // Row 25 says where the cut is: in line 858, after its first 86 characters.
  EXPECT_NE(run.Row25().find("Cut at line 858, column 87: the rest is left out"), std::string::npos)
      << run.Row25();
}

TEST(SpecialFilesTest, ReadHostFileTellsWhatIsLeftOut) {
  TempTree tree;
  tree.Write("ten", "0123456789");
  const std::string p = (tree.root() / "ten").string();
  struct Case {
    size_t limit;
    std::string bytes;
    bool more;
  } cases[] = {
      {20, "0123456789", false}, {10, "0123456789", false}, {9, "012345678", true}, {0, "", true}};
  for (const Case& c : cases) {
    std::string bytes;
    bool more = !c.more;
    ASSERT_TRUE(ReadHostFile(p, bytes, &more, c.limit)) << c.limit;
    EXPECT_EQ(bytes, c.bytes) << c.limit;
    EXPECT_EQ(more, c.more) << c.limit;
  }
}

}  // namespace
}  // namespace tessaly
