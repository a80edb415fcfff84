// An idle console blocks until input comes, with a time limit only where a loop asked for one.
#include <gtest/gtest.h>

#include <vector>

#include "console/console.h"
#include "console/headless.h"

namespace tessaly {
namespace {

// Input that never comes; notes how long each wait may last.
class NoInput : public InputSource {
 public:
  bool NextEvent(InputEvent&) override { return false; }
  void WaitForInput(int ms) override {
    waits.push_back(ms);
    if (ms > 0) now += ms;
  }
  int64_t NowMs() override { return now; }
  void SleepMs(int ms) override { now += ms; }
  std::vector<int> waits;
  int64_t now = 36'000'000;  // 10:00
};

TEST(IdleWait, BlocksWithoutATimeLimitUnlessALoopWaitsForATime) {
  Screen screen(25);
  HeadlessBackend display;
  NoInput input;
  Console con(screen, display, input);
  for (int i = 0; i < 6; ++i) con.PollKey();
  ASSERT_FALSE(input.waits.empty());
  for (int ms : input.waits) EXPECT_EQ(ms, InputSource::kForever);

  // Waiting for 18 ticks or a key: the wait ends at the tick, not before and not never.
  input.waits.clear();
  const int32_t deadline = con.TickCount() + 18;
  int polls = 0;
  while (con.TickCount() < deadline && polls < 100) {
    con.WakeAtTick(deadline);
    con.PollKey();
    ++polls;
  }
  EXPECT_GE(con.TickCount(), deadline);
  EXPECT_LT(polls, 10);
  for (int ms : input.waits) {
    EXPECT_GT(ms, 0);
    EXPECT_LE(ms, 1000);
  }
}

}  // namespace
}  // namespace tessaly
