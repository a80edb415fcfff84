#include "dos/dos.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "support/temp_tree.h"

namespace tessaly {
namespace {

namespace fs = std::filesystem;

using testing::TempTree;

// A Dos started in root/Shows, so C: is the temporary root.
struct ShowsFixture : ::testing::Test {
  TempTree tree;
  std::string shows = tree.Dir("Shows");
  Dos dos{shows};
};

TEST(DosMounts, DefaultsOneLevelBelowTheStartDirectory) {
  TempTree tree;
  const std::string start = tree.Dir("a/Shows");
  Dos dos(start);
  ASSERT_EQ(dos.StartupError(), "");
  EXPECT_EQ(dos.CurrentDrive(), 'C');
  EXPECT_EQ(dos.DriveHostDir('C'), tree.Path("a"));
  EXPECT_EQ(dos.DriveHostDir('Z'), "/");
  EXPECT_EQ(dos.CurrentDir(""), "\\SHOWS");
  EXPECT_EQ(dos.CurrentDir("z"), "\\");
  EXPECT_EQ(dos.MountedDrives(), (std::vector<char>{'C', 'Z'}));
  EXPECT_EQ(dos.HostPath("X.SPT"), start + "/X.SPT");
  EXPECT_EQ(dos.HostPath("C:\\"), tree.Path("a"));
}

TEST(DosMounts, StartAtTheRootAndOneLevelDeep) {
  Dos atRoot("/");
  ASSERT_EQ(atRoot.StartupError(), "");
  EXPECT_EQ(atRoot.DriveHostDir('C'), "/");
  EXPECT_EQ(atRoot.CurrentDrive(), 'C');
  EXPECT_EQ(atRoot.CurrentDir(""), "\\");

  Dos inTmp("/tmp");
  ASSERT_EQ(inTmp.StartupError(), "");
  EXPECT_EQ(inTmp.DriveHostDir('C'), "/");
  EXPECT_EQ(inTmp.CurrentDir(""), "\\TMP");
  EXPECT_EQ(inTmp.HostPath("X"), "/tmp/X");
}

TEST(DosMounts, DriveOptionsOverrideAndAdd) {
  TempTree tree;
  const std::string start = tree.Dir("Shows");
  const std::string data = tree.Dir("Data");
  std::string msg;
  DriveMount d, c;
  ASSERT_TRUE(ParseDriveOption("d=" + data, d, msg)) << msg;
  EXPECT_EQ(d.letter, 'D');
  ASSERT_TRUE(ParseDriveOption("C=" + start, c, msg)) << msg;

  Dos dos(start, {d, c});
  ASSERT_EQ(dos.StartupError(), "");
  EXPECT_EQ(dos.MountedDrives(), (std::vector<char>{'C', 'D', 'Z'}));
  EXPECT_EQ(dos.DriveHostDir('D'), data);
  // C: is now the start directory itself.
  EXPECT_EQ(dos.CurrentDrive(), 'C');
  EXPECT_EQ(dos.CurrentDir(""), "\\");
  EXPECT_EQ(dos.LastDrive(), 'D');  // stepping up stops at the first gap
  EXPECT_EQ(dos.CurrentDrive(), 'C');
  dos.ChangeDrive("d");
  EXPECT_EQ(dos.DosErrorCode(), 0);
  EXPECT_EQ(dos.CurrentDrive(), 'D');
  EXPECT_EQ(dos.HostPath("x.pcx"), data + "/x.pcx");
}

TEST(DosMounts, BadDriveOptionsAndStartDirectories) {
  std::string msg;
  DriveMount m;
  for (const char* bad : {"", "D", "D=", "1=/tmp", "DD=/tmp", "D:/tmp"}) {
    EXPECT_FALSE(ParseDriveOption(bad, m, msg)) << bad;
    EXPECT_NE(msg.find("X=DIR"), std::string::npos);
  }
  TempTree tree;
  const std::string start = tree.Dir("Shows");
  const std::string a = tree.Dir("A"), b = tree.Dir("B");
  Dos outside(start, {{'C', a}, {'Z', b}});
  EXPECT_NE(outside.StartupError().find("is not on any drive"), std::string::npos)
      << outside.StartupError();
  Dos missingMount(start, {{'D', tree.Path("nothing")}});
  EXPECT_NE(missingMount.StartupError().find("Drive D:"), std::string::npos);
  tree.Write("plain");
  Dos fileMount(start, {{'D', tree.Path("plain")}});
  EXPECT_NE(fileMount.StartupError().find("not a directory"), std::string::npos);
  Dos missingStart(tree.Path("gone"));
  EXPECT_NE(missingStart.StartupError().find("start directory"), std::string::npos);
}

TEST_F(ShowsFixture, ChangeDriveErrorsKeepTheCurrentDrive) {
  dos.ChangeDrive("q");
  EXPECT_EQ(dos.DosErrorCode(), 77);
  EXPECT_EQ(dos.DosErrorFlag(), -1);
  EXPECT_EQ(dos.CurrentDrive(), 'C');
  EXPECT_EQ(dos.DosErrorCode(), 0);  // each operation starts afresh
  dos.ChangeDrive("");
  EXPECT_EQ(dos.DosErrorCode(), 82);
  dos.ChangeDrive("z:\\whatever");
  EXPECT_EQ(dos.CurrentDrive(), 'Z');
  EXPECT_EQ(dos.LastDrive(), 'Z');
  EXPECT_EQ(dos.CurrentDrive(), 'Z');
  EXPECT_EQ(dos.CurrentDir("q"), "");
  EXPECT_EQ(dos.DosErrorCode(), 77);
}

TEST_F(ShowsFixture, CaseBlindComponentsAndNewNamesAsTyped) {
  tree.Write("Shows/Pic1.PCX");
  tree.Dir("Shows/Sub Dir");
  EXPECT_EQ(dos.HostPath("pic1.pcx"), shows + "/Pic1.PCX");
  EXPECT_EQ(dos.HostPath("C:\\SHOWS\\PIC1.PCX"), shows + "/Pic1.PCX");
  EXPECT_EQ(dos.HostPath("c:/shows/sub dir/New.Spt"), shows + "/Sub Dir/New.Spt");
  EXPECT_EQ(dos.HostPath("\\Missing\\Deeper\\x"), tree.Path("Missing/Deeper/x"));
  EXPECT_EQ(dos.FileExists("PIC1.pcx"), -1);
  EXPECT_EQ(dos.FileExists("C:\\SHOWS\\SUB DIR\\..\\pic1.PCX"), -1);
}

TEST_F(ShowsFixture, ExactSpellingWinsOverACaseBlindMatch) {
  tree.Write("Shows/readme.txt", "lower");
  tree.Write("Shows/README.TXT", "upper");
  tree.Write("Shows/ReadMe.txt", "mixed");
  EXPECT_EQ(dos.HostPath("readme.txt"), shows + "/readme.txt");
  EXPECT_EQ(dos.HostPath("ReadMe.txt"), shows + "/ReadMe.txt");
  // No exact entry: the first case-blind one in byte order, every time.
  EXPECT_EQ(dos.HostPath("Readme.Txt"), shows + "/README.TXT");
  EXPECT_EQ(dos.CountFiles("readme.txt"), 3);  // the search itself is case-blind
}

// The current directory in upper case (as a DOS path names it) is the current directory,
// even where its parent holds another spelling that sorts first.
TEST(DosCurrentDirectory, ItsUpperCaseNameIsItself) {
  TempTree tree;
  tree.Write("Shows/X.SPT", "other");
  const std::string start = tree.Dir("shows");
  tree.Write("shows/X.SPT", "ours");
  tree.Dir("shows/Sub");
  tree.Dir("shows/sub");
  Dos dos(start);
  ASSERT_EQ(dos.StartupError(), "");
  ASSERT_EQ(dos.CurrentDir(""), "\\SHOWS");
  const std::string cwdPath = "C:" + dos.CurrentDir("") + "\\X.SPT";
  EXPECT_EQ(dos.HostPath(cwdPath), start + "/X.SPT");
  EXPECT_EQ(dos.HostPath("X.SPT"), start + "/X.SPT");
  EXPECT_EQ(dos.HostPath("C:\\SHOWS"), start);
  EXPECT_EQ(dos.FileExists(cwdPath), -1);
  // Below it the usual rule holds: the first case-blind match in byte order.
  EXPECT_EQ(dos.HostPath("C:\\SHOWS\\SUB\\Y.SPT"), start + "/Sub/Y.SPT");
  // Gone, the current directory is matched as any other name.
  fs::remove_all(tree.Path("shows"));
  EXPECT_EQ(dos.HostPath(cwdPath), tree.Path("Shows/X.SPT"));
}

// A case-blind answer is kept only while its directory is unchanged: names added, removed
// or the directory replaced since the last look change the answer at once, also right after
// a change (within one tick of the file system's clock) and after the directory has settled.
TEST_F(ShowsFixture, CaseBlindMatchesFollowChangesToTheDirectory) {
  tree.Write("Shows/ReadMe.txt");
  tree.Write("Shows/Sub/Data.txt");
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  for (int settled = 1; settled >= 0; --settled) {
    SCOPED_TRACE(settled ? "settled" : "just changed");
    EXPECT_EQ(dos.HostPath("readme.txt"), shows + "/ReadMe.txt");
    EXPECT_EQ(dos.HostPath("readme.txt"), shows + "/ReadMe.txt");  // asked again
    tree.Write("Shows/README.TXT");                                // sorts first
    EXPECT_EQ(dos.HostPath("readme.txt"), shows + "/README.TXT");
    fs::remove(tree.Path("Shows/README.TXT"));
    fs::remove(tree.Path("Shows/ReadMe.txt"));
    EXPECT_EQ(dos.HostPath("readme.txt"), shows + "/readme.txt");  // missing: as typed
    EXPECT_EQ(dos.FileExists("readme.txt"), 0);
    tree.Write("Shows/READme.txt");
    EXPECT_EQ(dos.HostPath("readme.txt"), shows + "/READme.txt");
    EXPECT_EQ(dos.FileExists("readme.txt"), -1);
    // Another directory in the old one's place, an entry of another spelling in it.
    EXPECT_EQ(dos.HostPath("SUB\\DATA.TXT"), shows + "/Sub/Data.txt");
    fs::rename(tree.Path("Shows/Sub"), tree.Path("Old"));
    tree.Write("Shows/Sub/DATA.txt");
    EXPECT_EQ(dos.HostPath("SUB\\DATA.TXT"), shows + "/Sub/DATA.txt");
    fs::remove_all(tree.Path("Shows/Sub"));
    fs::rename(tree.Path("Old"), tree.Path("Shows/Sub"));
    fs::remove(tree.Path("Shows/READme.txt"));
    tree.Write("Shows/ReadMe.txt");
  }
}

TEST_F(ShowsFixture, TrailingDotMeansNoExtension) {
  tree.Write("Shows/README");
  EXPECT_EQ(dos.HostPath("C:\\SHOWS\\README."), shows + "/README");
  EXPECT_EQ(dos.FileExists("readme."), -1);
  EXPECT_EQ(dos.HostPath("NEW."), shows + "/NEW");
  // Every new component, not only the first one that is missing.
  EXPECT_EQ(dos.HostPath("\\Missing.\\Deeper.\\New."), tree.Path("Missing/Deeper/New"));
}

TEST_F(ShowsFixture, MissingFileAgainstMissingDirectory) {
  EXPECT_EQ(dos.FileExists("nothing.spt"), 0);
  EXPECT_EQ(dos.DosErrorCode(), 0);
  EXPECT_EQ(dos.CountFiles("*.spt"), 0);
  EXPECT_EQ(dos.DosErrorCode(), 0);
  EXPECT_EQ(dos.FileExists("nodir\\x.spt"), 0);
  EXPECT_EQ(dos.DosErrorCode(), 76);
  EXPECT_EQ(dos.CountDirs("C:\\NODIR\\*.*"), 0);
  EXPECT_EQ(dos.DosErrorCode(), 76);
  tree.Write("Shows/plain.txt");
  EXPECT_EQ(dos.FileExists("plain.txt\\x"), 0);  // a file used as a directory
  EXPECT_EQ(dos.DosErrorCode(), 76);

  EXPECT_EQ(HostErrorToDosError(ENOENT, shows + "/nothing.spt"), 53);
  EXPECT_EQ(HostErrorToDosError(ENOENT, shows + "/nodir/x.spt"), 76);
  EXPECT_EQ(HostErrorToDosError(ENOENT, shows + "/plain.txt/x"), 76);
}

TEST_F(ShowsFixture, BadNames) {
  EXPECT_EQ(dos.FileExists(""), 0);
  EXPECT_EQ(dos.DosErrorCode(), 64);
  EXPECT_EQ(ErrorText(64), "Bad filename");
  EXPECT_EQ(dos.CountFiles(std::string("a\0b", 3)), 0);
  EXPECT_EQ(dos.DosErrorCode(), 64);
  EXPECT_EQ(dos.FileExists(std::string(300, 'x')), 0);  // longer than the host allows
  EXPECT_EQ(dos.DosErrorCode(), 64);
  // The old 64-character limit is gone: a long but valid name works.
  const std::string longName(100, 'L');
  tree.Write("Shows/" + longName);
  EXPECT_EQ(dos.FileExists(longName), -1);
  EXPECT_EQ(dos.DosErrorCode(), 0);
  dos.ChangeDir("");
  EXPECT_EQ(dos.DosErrorCode(), 64);
  EXPECT_EQ(dos.HostPath("Q:\\X"), "");
  int err = 0;
  dos.HostPath("Q:\\X", &err);
  EXPECT_EQ(err, 77);
  EXPECT_EQ(dos.FileExists("q:x"), 0);
  EXPECT_EQ(dos.DosErrorCode(), 77);
}

TEST(WildcardMatch, Table) {
  const struct {
    const char *pattern, *name;
    bool want;
  } cases[] = {
      {"*.*", "readme", true},
      {"*.*", ".bashrc", true},
      {"*.*", "a.b.c", true},
      {"*", "a.b", true},
      {"*.PCX", "pic1.pcx", true},
      {"*.PCX", "pic1.pcx.bak", false},
      {"*.pcx", "PIC1.PCX", true},
      {"*.SPT", "SHOW.SPTX", false},
      {"PIC?.PCX", "PIC1.PCX", true},
      {"PIC?.PCX", "pic.pcx", true},
      {"PIC?.PCX", "PIC12.PCX", false},
      {"PIC???.*", "PIC1", true},
      {"?", "ab", false},
      {"??", "a", true},
      {"a?c", "abc", true},
      {"a?c", "ac", false},
      {"a*b*c", "aXXbYc", true},
      {"a*b*c", "aXXbY", false},
      {"X.*", "x", true},
      {"X.*", "xy", false},
      {"*.", "README", true},
      {"*.", "a.b", false},
      {"show", "SHOW", true},
      {"show", "shows", false},
      {"*s", "Shows", true},
      {"**", "", true},
      // Literal patterns and the literal ends of wildcard patterns.
      {"readme.txt", "README.TXT", true},
      {"readme.txt", "readme.tx", false},
      {"README.", "readme", true},
      {"X.", "x.y", false},
      {"ab*ba", "aba", false},
      {"ab*ba", "abba", true},
      {"A?.PCX", "a.pcx", true},
      {"F1*.PCX", "f1.pcx", true},
      {"*.PCX", "x.pcxx", false},
      {"?.*", "ab", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.want) << c.pattern << " / " << c.name;
  }
}

TEST_F(ShowsFixture, WhatCountsAsAFileOrADirectory) {
  tree.Write("Shows/a.txt");
  tree.Write("Shows/.hidden");
  const std::string ro = tree.Write("Shows/ro.txt");
  chmod(ro.c_str(), 0444);
  tree.Dir("Shows/Sub1");
  tree.Dir("Shows/.hdir");
  fs::create_directory_symlink(tree.Dir("Elsewhere"), shows + "/LinkDir");
  fs::create_symlink(shows + "/a.txt", shows + "/link.txt");
  fs::create_symlink(shows + "/gone", shows + "/dangling");
  EXPECT_EQ(dos.CountFiles("*.*"), 5);  // a, .hidden, ro, link.txt, dangling
  EXPECT_EQ(dos.CountDirs("*.*"), 3);   // Sub1, .hdir, LinkDir; never . or ..
  EXPECT_EQ(dos.FindDirs("*.*"), (std::vector<std::string>{".hdir", "LinkDir", "Sub1"}));
  EXPECT_EQ(dos.FileExists("*.txt"), -1);
  EXPECT_EQ(dos.FileExists("sub1"), 0);  // a directory is not a file
  EXPECT_EQ(dos.CountDirs("sub?"), 1);
  // The link is followed like a directory; ".." goes back the way it came.
  dos.ChangeDir("linkdir");
  EXPECT_EQ(dos.DosErrorCode(), 0);
  EXPECT_EQ(dos.CurrentDir(""), "\\SHOWS\\LINKDIR");
  dos.ChangeDir("..");
  EXPECT_EQ(dos.CurrentDir(""), "\\SHOWS");
}

TEST_F(ShowsFixture, EmptyDirectoryHasNoSubdirectories) {
  EXPECT_EQ(dos.CountDirs("*.*"), 0);
  EXPECT_EQ(dos.DosErrorCode(), 0);
  EXPECT_EQ(dos.FileExists("*.*"), 0);
  EXPECT_EQ(dos.DosErrorCode(), 0);
  StringArray listing = {"*.*", std::string(12, ' ')};
  dos.ListDirs(listing);
  EXPECT_EQ(dos.DosErrorCode(), 53);
  EXPECT_EQ(listing[1], std::string(12, ' '));
}

TEST_F(ShowsFixture, ListingsArePaddedInByteOrder) {
  tree.Dir("Shows/ZETA");
  tree.Dir("Shows/Alpha");
  tree.Write("Shows/b.pcx");
  tree.Write("Shows/A.PCX");
  tree.Write("Shows/c.gif");
  StringArray dirs = {"C:\\SHOWS\\*.*", std::string(12, ' '), std::string(12, ' ')};
  dos.ListDirs(dirs);
  EXPECT_EQ(dos.DosErrorCode(), 0);
  EXPECT_EQ(dirs[0], "C:\\SHOWS\\*.*");
  EXPECT_EQ(dirs[1], "Alpha       ");
  EXPECT_EQ(dirs[2], "ZETA        ");

  // More names than elements: the listing stops at the last element without an error; the
  // characters after the 12th are left alone.
  StringArray files = {"*.pcx", "############:tail"};
  dos.ListFiles(files);
  EXPECT_EQ(dos.DosErrorCode(), 0);
  EXPECT_EQ(files[1], "A.PCX       :tail");
}

TEST_F(ShowsFixture, ShortElementStopsTheListingWith83) {
  for (const char* n : {"a.spt", "b.spt", "c.spt"}) tree.Write(std::string("Shows/") + n);
  StringArray files = {"*.SPT", std::string(12, '.'), std::string(11, '.'), std::string(12, '.')};
  dos.ListFiles(files);
  EXPECT_EQ(dos.DosErrorCode(), 83);
  EXPECT_EQ(files[1], "a.spt       ");
  EXPECT_EQ(files[2], std::string(11, '.'));
  EXPECT_EQ(files[3], std::string(12, '.'));  // nothing after the short element
}

TEST_F(ShowsFixture, LongNamesAreListedWhole) {
  tree.Write("Shows/a very long name.spt");
  tree.Write("Shows/short.spt");
  StringArray files = {"*.spt", std::string(12, ' '), std::string(12, ' ')};
  dos.ListFiles(files);
  EXPECT_EQ(dos.DosErrorCode(), 0);
  EXPECT_EQ(files[1], "a very long name.spt");
  EXPECT_EQ(files[2], "short.spt   ");
  EXPECT_EQ(dos.FindFiles("*.spt"),
            (std::vector<std::string>{"a very long name.spt", "short.spt"}));
}

TEST_F(ShowsFixture, ListingErrors) {
  StringArray none = {"*.xyz", std::string(12, ' ')};
  dos.ListFiles(none);
  EXPECT_EQ(dos.DosErrorCode(), 53);
  StringArray badDir = {"nodir\\*.*", std::string(12, ' ')};
  dos.ListFiles(badDir);
  EXPECT_EQ(dos.DosErrorCode(), 76);
  StringArray noSpec;
  dos.ListDirs(noSpec);
  EXPECT_EQ(dos.DosErrorCode(), 64);
}

TEST_F(ShowsFixture, ChangeDirPerDriveAndNeverAboveTheRoot) {
  tree.Dir("Shows/Sub/Deep");
  dos.ChangeDir("sub\\deep");
  EXPECT_EQ(dos.DosErrorCode(), 0);
  EXPECT_EQ(dos.CurrentDir(""), "\\SHOWS\\SUB\\DEEP");
  EXPECT_EQ(dos.CurrentDir("c"), "\\SHOWS\\SUB\\DEEP");
  dos.ChangeDir("..\\..");
  EXPECT_EQ(dos.CurrentDir(""), "\\SHOWS");
  dos.ChangeDir("C:\\..\\..\\..");
  EXPECT_EQ(dos.DosErrorCode(), 0);
  EXPECT_EQ(dos.CurrentDir(""), "\\");
  EXPECT_EQ(dos.HostPath("..\\..\\x"), tree.Path("x"));
  EXPECT_EQ(dos.HostPath("C:\\Shows\\..\\..\\..\\etc"), tree.Path("etc"));

  // Another drive's directory changes without changing the current drive.
  dos.ChangeDir("Z:\\tmp");
  EXPECT_EQ(dos.DosErrorCode(), 0);
  EXPECT_EQ(dos.CurrentDrive(), 'C');
  EXPECT_EQ(dos.CurrentDir("Z"), "\\TMP");
  EXPECT_EQ(dos.CurrentDir(""), "\\");
  EXPECT_EQ(dos.HostPath("Z:x"), "/tmp/x");

  dos.ChangeDir("\\shows\\nowhere");
  EXPECT_EQ(dos.DosErrorCode(), 76);
  EXPECT_EQ(dos.CurrentDir(""), "\\");
  tree.Write("Shows/file.txt");
  dos.ChangeDir("\\shows\\file.txt");
  EXPECT_EQ(dos.DosErrorCode(), 76);
  dos.ChangeDir("C:");  // the drive alone is its current directory
  EXPECT_EQ(dos.DosErrorCode(), 0);
  EXPECT_EQ(dos.CurrentDir(""), "\\");
}

// No spelling of "..", "." or separators gets a DOS path above its drive's root; a drive
// mounted through a link is its link's target, with the same bound.
TEST(DosPathSafety, NothingLeavesItsDrive) {
  TempTree tree;
  const std::string start = tree.Dir("top/Shows");
  tree.Dir("top/Shows/Sub");
  const std::string target = tree.Dir("data/Pics");
  fs::create_directory_symlink(target, tree.Path("picslink"));
  Dos dos(start, {{'d', tree.Path("picslink")}});
  ASSERT_EQ(dos.StartupError(), "");
  const std::string c = tree.Path("top");
  EXPECT_EQ(dos.DriveHostDir('D'), target);
  const struct {
    const char* dosPath;
    std::string want;
  } cases[] = {
      {"C:..\\..\\etc", c + "/etc"},
      {"C:\\..\\..", c},
      {"\\\\..\\", c},
      {"\\\\server\\..\\..\\x", c + "/x"},
      {"sub/../../../../x", c + "/x"},
      {"C:.\\..\\.\\..\\.", c},
      {"c:..", c},
      {"C:", start},
      {"...\\x", start + "/.../x"},  // not a parent on the host
      {"..\\.. \\x", c + "/.. /x"},
      {"d:..\\..\\..", target},
      {"D:\\..\\x", target + "/x"},
  };
  for (const auto& k : cases) {
    int err = -1;
    EXPECT_EQ(dos.HostPath(k.dosPath, &err), k.want) << k.dosPath;
    EXPECT_EQ(err, 0) << k.dosPath;
  }
  EXPECT_EQ(dos.DosPath(target + "/a.pcx"), "D:\\a.pcx");
  // ChangeDir is held at the root the same way.
  dos.ChangeDir("D:..\\..");
  EXPECT_EQ(dos.DosErrorCode(), 0);
  EXPECT_EQ(dos.CurrentDir("D"), "\\");
  EXPECT_EQ(dos.CountDirs("d:..\\..\\*.*"), 0);  // the drive's root has nothing in it
}

TEST_F(ShowsFixture, DosPathOfHostPaths) {
  tree.Dir("Shows/Sub");
  EXPECT_EQ(dos.DosPath(shows + "/Sub/x.pcx"), "C:\\Shows\\Sub\\x.pcx");
  EXPECT_EQ(dos.DosPath(tree.root()), "C:\\");
  EXPECT_EQ(dos.DosPath(shows + "/Sub/../x"), "C:\\Shows\\x");
  EXPECT_EQ(dos.DosPath("/etc/passwd"), "Z:\\etc\\passwd");
  // A round trip gives the same host file back.
  EXPECT_EQ(dos.HostPath(dos.DosPath(shows + "/Sub/new.spt")), shows + "/Sub/new.spt");
}

TEST(DosErrors, MessageTable) {
  const struct {
    int number;
    const char* text;
  } cases[] = {
      {0, "Undefined error"},
      {1, "Undefined error"},
      {200, "Undefined error"},
      {127, "Undefined error"},
      {128, "Undefined error"},
      {7, "Out of memory"},
      {53, "File not found"},
      {57, "Device I/O error"},
      {61, "Disk is full"},
      {64, "Bad filename"},
      {70, "Write protect violation"},
      {75, "Access denied"},
      {76, "Path not found"},
      {77, "Invalid drive spec"},
      {83, "Buffer too small"},
      {87, "Read-only conflict"},
      {100, "Insufficient number of elements"},
      {-5, "Undefined error"},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorText(c.number), c.text) << c.number;
  EXPECT_EQ(Dos::ErrorText(76), "Path not found");
}

TEST(DosErrors, HostErrnoMapping) {
  const struct {
    int err, number;
  } cases[] = {
      {ENOENT, 53},    {ENOTDIR, 76},      {EACCES, 75}, {EPERM, 75},   {EROFS, 70},   {ENOSPC, 61},
      {EMFILE, 78},    {ENAMETOOLONG, 64}, {EIO, 57},    {EINVAL, 127}, {ELOOP, 75},   {0, 0},
      {ENOMEDIUM, 71}, {EMEDIUMTYPE, 72},  {ENODEV, 68}, {ENXIO, 68},   {ETXTBSY, 86}, {EFBIG, 61},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrnoToDosError(c.err), c.number) << c.err;
}

TEST_F(ShowsFixture, SystemServices) {
  EXPECT_EQ(dos.DosVersion(), 622);
  int diskettes = -1, printers = -1, serial = -1;
  dos.Equipment(diskettes, printers, serial);
  EXPECT_EQ(diskettes, 0);
  EXPECT_EQ(printers, 1);
  EXPECT_EQ(serial, 0);

  EXPECT_EQ(dos.PrinterCommand(), "lp");
  const std::string script = tree.Write("printer.sh", "#!/bin/sh\ncat >/dev/null\n");
  chmod(script.c_str(), 0755);
  dos.SetPrinterCommand(script + " -o raw");
  EXPECT_EQ(dos.PrinterReady(1), -1);
  EXPECT_EQ(dos.PrinterReady(2), 0);   // only the first printer exists
  dos.SetPrinterCommand("sh -c cat");  // found on PATH
  EXPECT_EQ(dos.PrinterReady(1), -1);
  dos.SetPrinterCommand("no-such-printer-command-here");
  EXPECT_EQ(dos.PrinterReady(1), 0);
  dos.SetPrinterCommand(tree.Path("printer-missing"));
  EXPECT_EQ(dos.PrinterReady(1), 0);
  dos.SetPrinterCommand("   ");
  EXPECT_EQ(dos.PrinterReady(1), 0);

  // PrinterReady and Equipment leave the error state as it was.
  dos.ChangeDrive("q");
  dos.PrinterReady(1);
  dos.Equipment(diskettes, printers, serial);
  EXPECT_EQ(dos.DosErrorCode(), 77);
}

// Runs body in a child process that has no way around permission checks (a root test run drops
// to the "nobody" user there) and returns its exit status, or -1 when that was impossible.
int RunUnprivileged(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(99);
    _exit(body());
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST(DosPermissions, AccessDeniedIs75) {
  TempTree tree;
  const std::string shows = tree.Dir("Shows");
  const std::string locked = tree.Dir("Shows/Locked");
  tree.Write("Shows/Locked/inside.spt");
  // The tree must be reachable for the unprivileged user, all but the locked directory.
  chmod(tree.root().c_str(), 0755);
  chmod(shows.c_str(), 0755);
  chmod(locked.c_str(), 0);
  const int status = RunUnprivileged([&] {
    Dos dos(shows);
    if (!dos.StartupError().empty()) return 10;
    if (dos.CountFiles("locked\\*.*") != 0 || dos.DosErrorCode() != 75) return 11;
    dos.ChangeDir("LOCKED");
    if (dos.DosErrorCode() != 75 || dos.CurrentDir("") != "\\SHOWS") return 12;
    return 0;
  });
  if (status == 99 || status == -1) GTEST_SKIP() << "cannot drop privileges to test access checks";
  EXPECT_EQ(status, 0) << "10: start failed, 11: listing, 12: ChangeDir";
}

TEST_F(ShowsFixture, TenThousandFiles) {
  const std::string big = tree.Dir("Shows/Big");
  for (int i = 0; i < 10000; ++i) {
    std::ofstream(big + "/F" + std::to_string(100000 + i) + ".PCX");
  }
  tree.Write("Shows/Big/other.txt");
  EXPECT_EQ(dos.CountFiles("big\\*.pcx"), 10000);
  StringArray listing(10001, std::string(12, ' '));
  listing[0] = "BIG\\*.PCX";
  dos.ListFiles(listing);
  EXPECT_EQ(dos.DosErrorCode(), 0);
  EXPECT_EQ(listing[1], "F100000.PCX ");
  EXPECT_EQ(listing[10000], "F109999.PCX ");
  EXPECT_EQ(dos.HostPath("big\\f105000.pcx"), big + "/F105000.PCX");
}

}  // namespace
}  // namespace tessaly
