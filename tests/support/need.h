// What a test needs from the machine (tmux, a pseudo-terminal). Where it is missing the test is
// skipped on a developer's machine, but fails in CI (CI=true), where a skip would hide that the
// real terminal was never tried.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace tessaly::testing {

inline bool InCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::strcmp(ci, "true") == 0;
}

}  // namespace tessaly::testing

#define TESSALY_NEED(have, missing)                                            \
  do {                                                                         \
    if (!(have)) {                                                             \
      if (::tessaly::testing::InCi()) FAIL() << (missing) << " (and CI=true)"; \
      GTEST_SKIP() << (missing);                                               \
    }                                                                          \
  } while (0)
