// The test flavour's window into the page: whole-program tests read what the
// page shows by running a script in the program's web view, as a developer
// would in the web inspector's console. Never part of the product.
#pragma once

namespace tovik {

// Reads standard input line by line once the event loop runs; runs each
// line as a script in the page of window "main" and prints "script JSON"
// with its value (null for undefined), or "script-error MESSAGE", one line
// each, in the order the lines came. Stops at the end of the input.
void serve_scripts_from_stdin();

}  // namespace tovik
