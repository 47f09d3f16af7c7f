// The test flavour of the program: the same start-up, with the SwitchBot
// client pointed at a substitute cloud when the environment names one, and
// a script console on standard input through which tests read the page.
#include "lib/run_app.h"
#include "lib/shell/script_console.h"
#include "switchbot/test_endpoint.h"

int main() {
  tovik::use_test_endpoint_from_environment();
  tovik::serve_scripts_from_stdin();
  tovik::run_app();
}
