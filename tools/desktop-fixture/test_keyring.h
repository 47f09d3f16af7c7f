// The keyring of a test that reads and writes the program's own credentials
// item: always one of the test's own, never the user's. Call it once, at
// namespace scope:
//   const bool keyring_of_its_own = testing::use_test_keyring();
#pragma once

#ifndef _WIN32
#include "desktop-fixture/desktop_environment.h"
#endif

namespace tovik::testing {

inline bool use_test_keyring() {
#ifdef _WIN32
  // Windows test programs run only under Wine in a prefix of their own
  // (scripts/with-wine.sh, scripts/wine-emulator.sh): its Credential Manager
  // is already the tests' own.
  return true;
#else
  use_test_desktop({.display = false, .keyring = true});
  return true;
#endif
}

}  // namespace tovik::testing
