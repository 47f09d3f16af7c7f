// The test flavour of the Windows program: the same start-up, with the
// SwitchBot client pointed at a substitute cloud when the environment names
// one. (The script console reads the page through WebKitGTK, which the
// Windows program does not have.)
#include "lib/run_app.h"
#include "switchbot/test_endpoint.h"

int main() {
  tovik::use_test_endpoint_from_environment();
  tovik::run_app();
}
