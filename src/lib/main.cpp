// The product program: the user's token and secret pass through it, so it
// keeps itself out of crash dumps before anything else.
#include "lib/run_app.h"
#include "platform/crash_dumps.h"

int main() {
  tovik::keep_out_of_crash_dumps();
  tovik::run_app();
}
