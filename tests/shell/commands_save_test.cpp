// Save Script through its dialog.
#include "shell/command_fixture.h"

namespace tessaly {
namespace {

using testing::CommandFixture;

TEST(SaveScript, NameTakenAsTypedAndTheFileWritten) {
  CommandFixture f;
  f.Line(1) = "SHOW @ 0,0 PIC1.PCX 5 ";
  f.Line(2) = "Pause ";
  f.Line(3) = "End Set";
  f.st().lastLine = 3;
  f.h.io.Ext(scan::AltC);  // the field opens with the current name
  f.h.io.Type("TEST");
  f.h.io.Key("\r");
  ASSERT_TRUE(f.Run(1, 3));
  EXPECT_EQ(f.state().ScriptPath, "TEST");
  ASSERT_TRUE(f.tree.Exists("SHOWS/TEST"));
  EXPECT_EQ(f.tree.Read("SHOWS/TEST"), "SHOW @ 0,0 PIC1.PCX 5 \r\nPause \r\nEnd Set\r\n\r\n");
  EXPECT_EQ(ScreenText(f.h.screen, 25, 1, 4), "TEST");
  EXPECT_EQ(f.h.screen.Attr(25, 1), 14);
  EXPECT_EQ(f.state().ActionCode, 2);
}

TEST(SaveScript, TheDialogOpensWithTheCurrentName) {
  CommandFixture f;
  f.h.io.Key("\r");
  ASSERT_TRUE(f.Run(1, 3));
  EXPECT_EQ(f.state().ScriptPath, "C:\\SHOWS\\WORKING.SPT");
  EXPECT_EQ(f.tree.Read("SHOWS/WORKING.SPT"), "\r\n");  // an empty script: one empty line
}

TEST(SaveScript, CancelWritesNothing) {
  CommandFixture f;
  f.Line(1) = "x";
  f.h.io.Ext(scan::AltC);
  f.h.io.Type("OTHER.SPT");
  f.CancelDialog();
  ASSERT_TRUE(f.Run(1, 3));
  EXPECT_EQ(f.state().ScriptPath, "C:\\SHOWS\\WORKING.SPT");
  EXPECT_FALSE(f.tree.Exists("SHOWS/OTHER.SPT"));
  EXPECT_FALSE(f.tree.Exists("SHOWS/WORKING.SPT"));
  EXPECT_EQ(f.state().ActionCode, 2);
}

TEST(SaveScript, AnEmptyNameWritesNothingAndSaysSo) {
  CommandFixture f;
  f.Line(1) = "x";
  f.h.io.Ext(scan::AltC);
  f.h.io.Key("\r");
  ASSERT_TRUE(f.Run(1, 3));
  EXPECT_EQ(f.state().ScriptPath, "C:\\SHOWS\\WORKING.SPT");
  EXPECT_FALSE(f.tree.Exists("SHOWS/WORKING.SPT"));
  EXPECT_NE(ScreenText(f.h.screen, 25).find("no file name"), std::string::npos)
      << ScreenText(f.h.screen, 25);
}

TEST(SaveScript, AWildcardNameWritesNothingAndSaysSo) {
  for (const char* name : {"A*B.SPT", "SHOW?.SPT"}) {
    CommandFixture f;
    f.Line(1) = "x";
    f.h.io.Ext(scan::AltC);
    f.h.io.Type(name);
    f.h.io.Key("\r");
    ASSERT_TRUE(f.Run(1, 3)) << name;
    EXPECT_EQ(f.state().ScriptPath, "C:\\SHOWS\\WORKING.SPT") << name;
    EXPECT_NE(ScreenText(f.h.screen, 25).find("Bad filename"), std::string::npos)
        << ScreenText(f.h.screen, 25);
    for (const auto& e : std::filesystem::directory_iterator(f.tree.root() / "SHOWS")) {
      const std::string file = e.path().filename().string();
      EXPECT_EQ(file.find_first_of("*?"), std::string::npos) << file;
    }
  }
}

TEST(SaveScript, AFailedSaveKeepsTheOldNameAndSaysWhy) {
  CommandFixture f;
  f.Line(1) = "x";
  f.st().lastLine = 1;
  f.h.io.Ext(scan::AltC);
  f.h.io.Type("NODIR\\X.SPT");  // a directory that does not exist
  f.h.io.Key("\r");
  ASSERT_TRUE(f.Run(1, 3));
  EXPECT_EQ(f.state().ScriptPath, "C:\\SHOWS\\WORKING.SPT");
  EXPECT_FALSE(f.tree.Exists("SHOWS/NODIR"));
  EXPECT_EQ(f.Line(1), "x");
  EXPECT_NE(f.h.screen.Attr(25, 1), 14);  // yellow means "saved"
}

TEST(SaveScript, LoadThenSaveUnderAnotherName) {
  CommandFixture f;
  f.tree.Write("SHOWS/THREE.SPT", "a\r\nb\r\nc\r\n");
  f.PickName("THREE.SPT");
  ASSERT_TRUE(f.Run(1, 2));
  // The editor recounts the last line when it sets up again; the command keeps none of its own.
  f.st().lastLine = 3;
  f.h.io.Ext(scan::AltC);
  f.h.io.Type("COPY.SPT");
  f.h.io.Key("\r");
  ASSERT_TRUE(f.Run(1, 3));
  EXPECT_EQ(f.tree.Read("SHOWS/COPY.SPT"), "a\r\nb\r\nc\r\n\r\n");
}

// What a load and a save do to a file's bytes: every line ends in CR LF, one empty line follows
// the last line with text, and a Ctrl-Z as the very last byte (the DOS end mark) is no text.
TEST(SaveScript, WhatALoadAndASaveMakeOfAFilesBytes) {
  struct Case {
    const char* what;
    std::string file, saved;
  };
  const Case cases[] = {
      {"CR LF", "a\r\nb\r\n", "a\r\nb\r\n\r\n"},
      {"LF only", "a\nb\n", "a\r\nb\r\n\r\n"},
      {"CR only, no end on the last", "a\rb", "a\r\nb\r\n\r\n"},
      {"mixed", "a\nb\r\nc\rd", "a\r\nb\r\nc\r\nd\r\n\r\n"},
      {"a final Ctrl-Z", "a\r\nb\r\n\x1a", "a\r\nb\r\n\r\n"},
      {"a Ctrl-Z with a line end after it", "a\r\n\x1a\r\n", "a\r\n\x1a\r\n\r\n"},
      {"trailing empty lines", "a\r\n\r\n\r\n\r\n", "a\r\n\r\n"},
      {"empty lines between", "a\r\n\r\n\r\nb", "a\r\n\r\n\r\nb\r\n\r\n"},
      {"a last line of blanks", "a\r\n  \r\n", "a\r\n  \r\n\r\n"},
      {"an empty file", "", "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CommandFixture f;
    f.tree.Write("SHOWS/IN.SPT", c.file);
    f.PickName("IN.SPT");
    ASSERT_TRUE(f.Run(1, 2));
    f.h.io.Ext(scan::AltC);
    f.h.io.Type("OUT.SPT");
    f.h.io.Key("\r");
    ASSERT_TRUE(f.Run(1, 3));
    EXPECT_EQ(f.tree.Read("SHOWS/OUT.SPT"), c.saved);
  }
}

}  // namespace
}  // namespace tessaly

namespace tessaly {
namespace {

// The name field is 35 characters wide and opens with the name cut to that width. Confirming
// it as it opens must save under the whole name, not under its first 35 characters.
TEST(SaveScript, ALongNameConfirmedAsItOpensKeepsItsWholePath) {
  testing::CommandFixture f;
  f.tree.Write("SHOWS/PRESENTATIONS/CLIENT/SPRING.SPT", "old");
  const std::string longName = "C:\\SHOWS\\PRESENTATIONS\\CLIENT\\SPRING.SPT";
  ASSERT_GT(longName.size(), 35u);
  f.state().ScriptPath = longName;
  f.Line(1) = "new";
  f.st().lastLine = 1;
  f.h.io.Key("\r");
  f.h.io.Wait(1).Key("r");  // a file this run never read: replaced on purpose
  ASSERT_TRUE(f.Run(1, 3));
  EXPECT_EQ(f.state().ScriptPath, longName);
  EXPECT_EQ(f.tree.Read("SHOWS/PRESENTATIONS/CLIENT/SPRING.SPT"), "new\r\n\r\n");
  EXPECT_FALSE(f.tree.Exists("SHOWS/PRESENTATIONS/CLIENT/SPRI"));
}

// A name typed anew is taken as typed, whatever the old one was.
TEST(SaveScript, ALongOldNameDoesNotChangeANewOneTyped) {
  testing::CommandFixture f;
  f.state().ScriptPath = "C:\\SHOWS\\PRESENTATIONS\\CLIENT\\SPRING.SPT";
  f.Line(1) = "new";
  f.st().lastLine = 1;
  f.h.io.Ext(scan::AltC);
  f.h.io.Type("SHORT.SPT");
  f.h.io.Key("\r");
  ASSERT_TRUE(f.Run(1, 3));
  EXPECT_EQ(f.state().ScriptPath, "SHORT.SPT");
  EXPECT_EQ(f.tree.Read("SHOWS/SHORT.SPT"), "new\r\n\r\n");
}

}  // namespace
}  // namespace tessaly
