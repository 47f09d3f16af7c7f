// The main function of every native test program. A test process starts cut
// off from the desktop it was started from: no display, and a session bus
// address that leads nowhere. A test that needs a display, a bus or a keyring
// makes a TestDesktop of its own; one that forgets finds none, so that no
// test can draw on a developer's screen, take its keyboard focus, or read,
// overwrite or delete the credentials in its keyring.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

int main(int argc, char** argv) {
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tovik-test-no-session-bus", 1);
  ::testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
