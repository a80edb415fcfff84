// What the pseudo-terminal benchmarks share: a 25 x 80 pty with the terminal backend on its
// slave side and a counter of the bytes that arrive on its master side.
#pragma once
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "terminal/terminal.h"

namespace tessaly::bench {

// Counts what arrives on a pty's master side.
class PtyCounter {
 public:
  // settle: how long output must have been quiet before Take counts it as complete.
  PtyCounter(int fd, std::chrono::milliseconds settle)
      : fd_(fd), settle_(settle), thread_([this] { Loop(); }) {}
  ~PtyCounter() {
    stop_ = true;
    thread_.join();
  }
  PtyCounter(const PtyCounter&) = delete;
  PtyCounter& operator=(const PtyCounter&) = delete;

  // The bytes that came since the last call, once output has settled.
  long Take() {
    long last = -1;
    while (total_.load() != last) {
      last = total_.load();
      std::this_thread::sleep_for(settle_);
    }
    long n = last - taken_;
    taken_ = last;
    return n;
  }

 private:
  void Loop() {
    char buf[8192];
    while (!stop_) {
      pollfd p = {fd_, POLLIN, 0};
      if (poll(&p, 1, 10) <= 0) continue;
      ssize_t n = read(fd_, buf, sizeof buf);
      if (n > 0) total_ += n;
      if (n <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  int fd_;
  std::chrono::milliseconds settle_;
  std::atomic<long> total_{0};
  long taken_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;  // last: it starts once the members it reads exist
};

// A 25 x 80 pty, its counter running, and the terminal backend for term opened on it (what
// the backend writes while opening is the counter's first Take). When either cannot be opened,
// ok() is false and the reason has gone to stderr.
class BenchPty {
 public:
  BenchPty(const char* term, std::chrono::milliseconds settle) {
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) {
      perror("openpty");
      return;
    }
    counter_.emplace(master_, settle);
    TerminalConfig cfg;
    cfg.inFd = slave_;
    cfg.outFd = slave_;
    cfg.term = term;
    cfg.handleSignals = false;
    std::string error;
    backend_ = TerminalBackend::Open(cfg, error);
    if (!backend_) fprintf(stderr, "%s: %s\n", term, error.c_str());
  }
  ~BenchPty() {
    backend_.reset();
    counter_.reset();  // stops reading before the master side closes
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }
  BenchPty(const BenchPty&) = delete;
  BenchPty& operator=(const BenchPty&) = delete;

  bool ok() const { return backend_ != nullptr; }
  int master() const { return master_; }  // where a user's keys are written
  PtyCounter& counter() { return *counter_; }
  TerminalBackend& backend() { return *backend_; }
  // Closes the backend (restoring the terminal) while the counter goes on.
  void CloseBackend() { backend_.reset(); }

 private:
  int master_ = -1, slave_ = -1;
  std::optional<PtyCounter> counter_;
  std::unique_ptr<TerminalBackend> backend_;
};

}  // namespace tessaly::bench
