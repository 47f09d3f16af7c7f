// The keyring of a test that reads and writes the program's own credentials
// item: always one of the test's own, never the user's. Call it once, at
// namespace scope:
//   const bool keyring_of_its_own = testing::use_test_keyring();
#pragma once

#ifdef _WIN32
#include <cstdio>
#include <cstdlib>
#else
#include "desktop-fixture/desktop_environment.h"
#endif

namespace tovik::testing {

inline bool use_test_keyring() {
#ifdef _WIN32
  // The Credential Manager of the Wine prefix that scripts/with-wine.sh makes
  // is the tests' own; run anywhere else, a test would reach the user's.
  if (std::getenv("TOVIK_WINE_PREFIX_READY") == nullptr) {
    std::fputs("Run the Windows tests through scripts/with-wine.sh\n", stderr);
    std::exit(EXIT_FAILURE);
  }
#else
  use_test_desktop({.display = false, .keyring = true});
#endif
  return true;
}

}  // namespace tovik::testing
