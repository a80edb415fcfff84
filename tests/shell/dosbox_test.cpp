/*
 * Checks how a DOS player is started inside DOSBox, from telling what kind of file it is to the
 * command line that launches it. The small steps come first: classifying the player, choosing the
 * drives, turning host paths into DOS paths, checking 8.3 names and escaping batch text. The plan
 * tests then show those rules together, as a full list of autoexec lines or as one error message
 * with no lines. Nothing is launched and no file is read: paths, file heads and display settings
 * are passed in as plain values.
 */
#include "shell/dosbox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessaly {
namespace {

using Lines = std::vector<std::string>;

TEST(Dosbox, WhichPlayersAreDosProgramsWhateverTheirModeBits) {
  struct Case {
    const char* name;
    // Built from a C string, so it ends at the first zero byte: "ZM\x00\x01" arrives as the two
    // bytes ZM. The signature has to be recognised from those alone.
    std::string head;
    bool executable;
    PlayerKind kind;
  };
  // An MZ or ZM head makes a DOS program, and so does the extension .com in any case, even with an
  // empty head. The mode bit decides only for ELF and #! files. The ELF literals are split because
  // E is a hex digit and would be read as part of \x7f.
  const Case cases[] = {
      {"KV4.EXE", "MZ\x90\x00", true, PlayerKind::kDos},  // copied from a FAT stick: x bit set
      {"KV4.EXE", "MZ\x90\x00", false, PlayerKind::kDos},
      {"OLD.EXE", "ZM\x00\x01", false, PlayerKind::kDos},
      {"play.com", "\xb4\x09\xba\x00", false, PlayerKind::kDos},  // no header at all
      {"PLAY.Com", "", true, PlayerKind::kDos},
      {"player",
       "\x7f"
       "ELF",
       true, PlayerKind::kNative},
      {"kv4.exe", "#!/bin/sh\n", true, PlayerKind::kNative},
      {"player",
       "\x7f"
       "ELF",
       false, PlayerKind::kNotRunnable},
      {"player.sh", "#!/bin/sh\n", false, PlayerKind::kNotRunnable},
      // Executable but neither: execvp would hand it to /bin/sh.
      {"KV4.EXE", "echo hi\n", true, PlayerKind::kNotRunnable},
      {"KV4.EXE", "M", true, PlayerKind::kNotRunnable},
      {"COM", "", true, PlayerKind::kNotRunnable},
      {"x.COMX", "", true, PlayerKind::kNotRunnable},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ClassifyPlayer(c.name, c.head, c.executable), c.kind)
        << c.name << " " << c.head << " " << c.executable;
}

TEST(Dosbox, ZIsNeverPassed) {
  // The lower-case d comes back as D, and the order of the remaining drives is kept.
  const std::vector<DosboxDrive> mounted = {{'C', "/home/u"}, {'Z', "/"}, {'d', "/srv/pics"}};
  EXPECT_EQ(DosboxDrives(mounted),
            (std::vector<DosboxDrive>{{'C', "/home/u"}, {'D', "/srv/pics"}}));
}

TEST(Dosbox, DosPathOnTheDeepestDrive) {
  // C and F share a directory to force a tie, D lies inside both, and E holds every absolute path.
  // For /home/u/pics/a/B.PCX the drives C, D, E and F all fit; D is the deepest, leaving \a\B.PCX.
  const std::vector<DosboxDrive> drives = {
      {'C', "/home/u"}, {'D', "/home/u/pics"}, {'E', "/"}, {'F', "/home/u"}};
  struct Case {
    const char* host;
    // Breaks a tie between equally deep drives only; a deeper drive wins over it.
    char prefer;
    const char* dos;
  };
  const Case cases[] = {
      {"/home/u/SHOWS/KV4.EXE", 'C', "C:\\SHOWS\\KV4.EXE"},
      {"/home/u/SHOWS/KV4.EXE", 'F', "F:\\SHOWS\\KV4.EXE"},  // equals: the current drive
      {"/home/u/SHOWS/KV4.EXE", 'E', "C:\\SHOWS\\KV4.EXE"},  // deeper beats current
      {"/home/u/pics/a/B.PCX", 'C', "D:\\a\\B.PCX"},
      {"/home/u", 'C', "C:\\"},
      {"/home/u/", 'C', "C:\\"},
      {"/home/user/X.COM", 'C', "E:\\home\\user\\X.COM"},  // not below /home/u
      {"/opt/My Tools/P.COM", 'C', "E:\\opt\\My Tools\\P.COM"},
  };
  for (const Case& c : cases) EXPECT_EQ(DosboxPath(drives, c.host, c.prefer), c.dos) << c.host;
  // A path below none of the drives gives an empty string.
  EXPECT_EQ(DosboxPath({{'C', "/home/u"}}, "/opt/P.COM", 'C'), "");
}

TEST(Dosbox, ShortNames) {
  // Lower case passes, and so do the limits of eight characters before the dot and three after it.
  for (const char* name :
       {"SHOWS", "kv4.exe", "A", "12345678.123", "MY_SHOW", "A-B.C", "$$$.$$$", "(1)~{x}.@", "X.Y"})
    EXPECT_TRUE(IsShortName(name)) << name;
  // Refused are blanks, parts that are too long, a second dot, a dot at either end, non-ASCII
  // bytes and characters DOS reserves, wildcards among them.
  for (const char* name :
       {"", "My Shows", "LONGDIRECTORY", "123456789", "a.cdef", "a.b.c", "SHOWS.", ".hidden", "a+b",
        "a,b", "a;b", "a=b", "[x]", "caf\xc3\xa9", "a\"b", "A*", "A?"})
    EXPECT_FALSE(IsShortName(name)) << name;
  // Two parts are too long here, and the leftmost is returned, so the message names one directory
  // at a time. The drive itself is not checked.
  EXPECT_EQ(FirstLongName("C:\\SHOWS\\My Shows\\LONGDIRECTORY"), "My Shows");
  EXPECT_EQ(FirstLongName("C:\\SHOWS\\KV4.EXE"), "");
  EXPECT_EQ(FirstLongName("C:\\"), "");
  EXPECT_EQ(FirstLongName("D:\\2024 shows"), "2024 shows");
}

// A batch file reads a percent sign as the start of a variable or argument; two of them stand for
// one literal sign.
TEST(Dosbox, PercentSignsAreDoubledForTheBatchFile) {
  EXPECT_EQ(BatchText("50%off"), "50%%off");
  EXPECT_EQ(BatchText("%PATH%"), "%%PATH%%");
  EXPECT_EQ(BatchText("plain"), "plain");
}

// The request the plan tests start from. Z covers the whole host tree, so a path found only there
// shows that Z does not count. D has a blank in its path, which makes the quotes in its MOUNT line
// necessary.
DosboxRequest ShowRequest() {
  DosboxRequest r;
  r.drives = {{'C', "/home/u"}, {'Z', "/"}, {'D', "/srv/my pics"}};
  r.currentDrive = 'C';
  r.currentHostDir = "/home/u/shows";
  r.playerHostPath = "/home/u/shows/KV4.EXE";
  return r;
}

TEST(Dosbox, PlanMountsEveryDriveButZThenEntersTheDirectoryRunsThePlayerAndExits) {
  DosboxRequest r = ShowRequest();
  r.arguments = {"/S", "100%"};
  const DosboxPlan plan = PlanDosboxRun(r);
  EXPECT_EQ(plan.error, "");
  // Each letter is released before it is mounted, because DOSBox refuses to mount over a letter in
  // use. The drive is selected before CD, which does not change drives. Host directory shows
  // becomes \SHOWS, and 100% is doubled.
  EXPECT_EQ(plan.autoexec, (Lines{
                               "@ECHO OFF",
                               "MOUNT -u C > NUL",
                               "MOUNT C \"/home/u\" > NUL",
                               "MOUNT -u D > NUL",
                               "MOUNT D \"/srv/my pics\" > NUL",
                               "C:",
                               "CD \\SHOWS",
                               "C:\\SHOWS\\KV4.EXE /S 100%%",
                               "EXIT",
                           }));
}

TEST(Dosbox, PlanOnAnotherDriveAndAtARoot) {
  DosboxRequest r = ShowRequest();
  r.currentDrive = 'D';
  // The blank in "my pics" does no harm: the directory is the root of D, so its name never appears
  // in a DOS path.
  r.currentHostDir = "/srv/my pics";
  r.playerHostPath = "/home/u/TOOLS/play.com";
  const DosboxPlan plan = PlanDosboxRun(r);
  ASSERT_EQ(plan.error, "");
  // Only the last four lines are compared; the mounts before them are covered above. The player is
  // on C while D is current, so its line needs the full path.
  const Lines tail(plan.autoexec.end() - 4, plan.autoexec.end());
  EXPECT_EQ(tail, (Lines{"D:", "CD \\", "C:\\TOOLS\\PLAY.COM", "EXIT"}));
}

TEST(Dosbox, PlanEndsInExitWithEveryLetterMounted) {
  DosboxRequest r = ShowRequest();
  r.drives.clear();
  for (char c = 'A'; c <= 'Z'; ++c)
    r.drives.push_back({c, c == 'C' ? std::string("/home/u") : std::string("/mnt/") + c});
  const DosboxPlan plan = PlanDosboxRun(r);
  ASSERT_EQ(plan.error, "");
  // One ECHO line, two lines for each of 25 drives, then drive, CD, player and EXIT: 55 in all.
  EXPECT_EQ(plan.autoexec.size(), 1u + 2u * 25u + 4u);  // all but Z:
  EXPECT_EQ(plan.autoexec.back(), "EXIT");
  const std::string conf = DosboxConfigText(plan.autoexec);
  EXPECT_EQ(conf.substr(0, 12), "[autoexec]\r\n");
  EXPECT_EQ(conf.substr(conf.size() - 6), "EXIT\r\n");
}

TEST(Dosbox, PlansThatAreRefused) {
  struct Case {
    const char* what;
    void (*change)(DosboxRequest&);
    const char* message;
  };
  const Case cases[] = {
      {"player only on Z:", [](DosboxRequest& r) { r.playerHostPath = "/opt/KV4.EXE"; },
       "Player not started: /opt/KV4.EXE is on no drive DOSBox gets (Z: is not passed)"},
      {"current directory only on Z:",
       [](DosboxRequest& r) {
         r.currentDrive = 'Z';
         r.currentHostDir = "/tmp";
       },
       "Player not started: the current directory is on no drive DOSBox gets (Z: is not "
       "passed)"},
      {"long current directory",
       [](DosboxRequest& r) {
         r.currentHostDir = "/home/u/My Shows";
         // Player and current directory are both below the long name, and the message says "cannot
         // enter": the directory is reported before the player.
         r.playerHostPath = "/home/u/My Shows/KV4.EXE";
       },
       "Rename \"My Shows\" to an 8.3 name: DOSBox cannot enter C:\\My Shows"},
      {"long directory above",
       [](DosboxRequest& r) { r.currentHostDir = "/home/u/LONGDIRECTORY/SHOW1"; },
       "Rename \"LONGDIRECTORY\" to an 8.3 name: DOSBox cannot enter C:\\LONGDIRECTORY\\SHOW1"},
      {"long player name", [](DosboxRequest& r) { r.playerHostPath = "/home/u/kv4player.exe"; },
       "Rename \"kv4player.exe\" to an 8.3 name: DOSBox cannot run C:\\kv4player.exe"},
      {"quote in a drive",
       [](DosboxRequest& r) {
         // MOUNT puts the path in quotes, so a quote inside it would end the path early.
         r.drives.push_back({'E', "/srv/say \"cheese\""});
       },
       "Player not started: DOSBox cannot mount E: (its directory's path holds a \")"},
      {"line end in a drive",
       [](DosboxRequest& r) {
         // A line end would split the MOUNT command into two batch lines.
         r.drives.push_back({'E', "/srv/a\nb"});
       },
       "Player not started: DOSBox cannot mount E: (its directory's path holds a line end)"},
      {"tail too long", [](DosboxRequest& r) { r.arguments = {std::string(126, 'x')}; },
       "Player not started: its arguments are longer than DOS's 126 characters"},
  };
  for (const Case& c : cases) {
    // Every case changes a fresh request, so no change carries over to the next.
    DosboxRequest r = ShowRequest();
    c.change(r);
    const DosboxPlan plan = PlanDosboxRun(r);
    EXPECT_EQ(plan.error, c.message) << c.what;
    EXPECT_TRUE(plan.autoexec.empty()) << c.what;
  }
  // The longest tail DOS takes: its leading blank and 125 characters.
  DosboxRequest r = ShowRequest();
  // With the leading blank this makes exactly 126; the refused case above comes to 127.
  r.arguments = {std::string(125, 'x')};
  EXPECT_EQ(PlanDosboxRun(r).error, "");
}

// An empty command falls back to dosbox, while a given one keeps its own arguments in front. A
// local configuration file takes the place of -userconf. Ours comes last because DOSBox reads
// -conf files in order and later settings win.
TEST(Dosbox, CommandLineKeepsTheUsersConfigurationAndReadsOursLast) {
  struct Case {
    Lines dosbox;
    const char* local;
    Lines argv;
  };
  const Case cases[] = {
      {{}, "", {"dosbox", "-userconf", "-conf", "/tmp/t.conf"}},
      {{"nice", "/opt/dosbox", "-noconsole"},
       "",
       {"nice", "/opt/dosbox", "-noconsole", "-userconf", "-conf", "/tmp/t.conf"}},
      {{},
       "/home/u/shows/dosbox.conf",
       {"dosbox", "-conf", "/home/u/shows/dosbox.conf", "-conf", "/tmp/t.conf"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DosboxCommandLine(c.dosbox, c.local, "/tmp/t.conf"), c.argv) << c.local;
}

// Any one of the four is enough, but an empty string counts as unset.
TEST(Dosbox, DisplayForTheWindow) {
  struct Case {
    const char *display, *wayland, *driver;
    bool console, has;
  };
  const Case cases[] = {
      {":0", nullptr, nullptr, false, true},     {nullptr, "wayland-0", nullptr, false, true},
      {nullptr, nullptr, "dummy", false, true},  {nullptr, nullptr, nullptr, true, true},
      {nullptr, nullptr, nullptr, false, false}, {"", "", "", false, false},
  };
  // Null pointers are printed as a dash, since streaming a null C string is undefined.
  for (const Case& c : cases)
    EXPECT_EQ(DosboxHasDisplay(c.display, c.wayland, c.driver, c.console), c.has)
        << (c.display ? c.display : "-") << (c.wayland ? c.wayland : "-")
        << (c.driver ? c.driver : "-") << c.console;
}

}  // namespace
}  // namespace tessaly
