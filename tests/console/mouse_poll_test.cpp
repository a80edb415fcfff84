// A loop that looks only at the mouse (a held button, a drag) while keys are queued waits for
// the mouse instead of spinning: on a terminal the spin burns a core until the button is let go;
// on the headless clock, which moves only while the program waits, the release never came.
#include <gtest/gtest.h>

#include "console/headless.h"

namespace tessaly {
namespace {

TEST(MousePoll, HeldButtonWithKeysQueuedWaitsForTheRelease) {
  HeadlessConsole h;
  int present;
  h.con.InitMouse(present);
  // A press, keys typed while it is held, and the release a moment later.
  h.io.Press(5, 5).Key("a").Key("b").Wait(5).Release(5, 5).Key("c");
  int x, y, b = 1, polls = 0;
  while (b != 0 && polls < 100000) {
    h.con.MouseState(x, y, b);
    ++polls;
  }
  EXPECT_EQ(b, 0) << "the release was never seen";
  EXPECT_LT(polls, 200);  // each poll after the first few waited
  // The keys typed during the press are all still there, in order.
  EXPECT_EQ(h.con.PollKey(), "a");
  EXPECT_EQ(h.con.PollKey(), "b");
  EXPECT_EQ(h.con.PollKey(), "c");
}

// Alternating mouse and key polls read each queued key at once, without waiting.
TEST(MousePoll, MouseAndKeyPollsTakeQueuedKeysWithoutWaiting) {
  HeadlessConsole h;
  int present;
  h.con.InitMouse(present);
  h.io.Type("abcdef");
  std::string got;
  int x, y, b;
  for (int i = 0; i < 100 && got.size() < 6; ++i) {
    h.con.MouseState(x, y, b);
    got += h.con.PollKey();
  }
  EXPECT_EQ(got, "abcdef");
  EXPECT_EQ(h.io.waits(), 0);
}

}  // namespace
}  // namespace tessaly
