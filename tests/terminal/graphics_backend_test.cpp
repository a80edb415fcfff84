// The terminal backend on a pseudo-terminal asks what pictures can be shown with at its start,
// without waiting, and takes the answers as they come in among the keys.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "console/backend.h"
#include "terminal/terminal.h"

namespace tessaly {
namespace {

// The terminal side of a pseudo-terminal: what the program wrote, and bytes typed to it.
struct PtyEnd {
  int master = -1, slave = -1;
  PtyEnd() {
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) master = slave = -1;
  }
  ~PtyEnd() {
    if (slave >= 0) close(slave);
    if (master >= 0) close(master);
  }
  std::string Output() {
    std::string out;
    char buf[8192];
    for (;;) {
      pollfd p = {master, POLLIN, 0};
      if (poll(&p, 1, 60) <= 0) break;
      const ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, static_cast<size_t>(n));
    }
    return out;
  }
  void Type(const std::string& bytes) {
    if (write(master, bytes.data(), bytes.size()) < 0) ADD_FAILURE() << "write to the pty";
  }
};

struct AnswerCase {
  const char* terminal;
  std::string answers;  // typed before the first picture asks
  GraphicsKind kind;
  bool asksKitty;
  int cellWidth, cellHeight;
};

TEST(TerminalGraphics, TheAnswersToTheStartsQuestionsChooseTheKind) {
  const AnswerCase cases[] = {
      {"sixel", "\033[6;20;10t\033[?63;1;2;4c\033[?63;1;2;4c", GraphicsKind::kSixel, true, 10, 20},
      {"kitty", "\033[?62;c\033_Gi=31;OK\033\\\033[?62;c", GraphicsKind::kKitty, true, 0, 0},
      {"tmux", "\033[?1;2c", GraphicsKind::kBlocks, false, 0, 0},
      {"silence", "", GraphicsKind::kBlocks, false, 0, 0},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.terminal);
    PtyEnd pty;
    ASSERT_GE(pty.master, 0);
    TerminalConfig config;
    config.inFd = config.outFd = pty.slave;
    config.term = "xterm-256color";
    config.handleSignals = false;
    std::string error;
    const auto start = std::chrono::steady_clock::now();
    auto b = TerminalBackend::Open(config, error);
    ASSERT_TRUE(b) << error;
    // The questions go out at once, and the start does not wait for their answers.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
    const std::string asked = pty.Output();
    EXPECT_NE(asked.find("\033[16t\033[c"), std::string::npos);
    // Keys typed around the answers are keys all the same.
    pty.Type("a" + c.answers + "b");
    const GraphicsAbility a = b->Graphics();
    EXPECT_EQ(a.kind, c.kind);
    EXPECT_EQ(a.cellWidth, c.cellWidth);
    EXPECT_EQ(a.cellHeight, c.cellHeight);
    const std::string more = pty.Output();
    EXPECT_EQ(more.find("\033_Gi=31") != std::string::npos, c.asksKitty) << more;
    std::string keys;
    InputEvent ev;
    for (int i = 0; i < 50 && keys.size() < 2; ++i) {
      if (b->NextEvent(ev) && ev.kind == InputEvent::Kind::Key) keys += ev.key;
      b->WaitForInput(20);
    }
    EXPECT_EQ(keys, "ab");
    b->Restore();
  }
}

}  // namespace
}  // namespace tessaly
