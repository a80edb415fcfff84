// Child processes in tests: whether one that a test started (perhaps as a grandchild) is gone.
#pragma once
#include <signal.h>
#include <sys/types.h>

#include <cerrno>
#include <fstream>
#include <string>

namespace tessaly::testing {

// True when pid no longer runs: gone, or dead and waiting to be reaped by whoever adopted it.
inline bool ProcessGone(pid_t pid) {
  if (kill(pid, 0) != 0) return errno == ESRCH;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string pidField, name, state;
  stat >> pidField >> name >> state;
  return state == "Z" || state == "X";
}

}  // namespace tessaly::testing
