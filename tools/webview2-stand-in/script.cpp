// The script of a run, script.txt beside the record, one line each:
//   fail environment HRESULT   the next environment completes with this error
//   fail controller HRESULT    the next controller completes with this error
//   browser lingers            browser processes do not end when told to
// and the page's steps, in order:
//   call COMMAND [ARGS-JSON]   a bridge call with the page's key and the next id
//   send JSON                  a web message as it stands ($KEY: the page's key)
//   navigate URI               the page navigates its main frame
//   new-window URI             the page asks for a new window
//   fetch URI                  the page asks for a file
//   process-failed KIND        a process of the web view fails (its kind's number)
// No script: no failures, no steps.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "stand_in.h"

namespace tovik::stand_in {
namespace {

Script read_script() {
  Script script;
  std::ifstream file(std::filesystem::path(stand_in_folder() + L"script.txt"));
  std::string line;
  while (std::getline(file, line)) {
    if (line.ends_with('\r')) line.pop_back();
    if (line.empty() || line.starts_with('#')) continue;
    if (line.starts_with("fail ")) {
      const std::size_t space = line.find(' ', 5);
      const std::string what = line.substr(5, space - 5);
      const auto error = space == std::string::npos
                             ? S_OK
                             : static_cast<HRESULT>(std::strtoul(line.c_str() + space + 1, nullptr, 0));
      if (SUCCEEDED(error) || (what != "environment" && what != "controller")) {
        record("script: cannot read \"" + line + "\"");
        continue;
      }
      (what == "environment" ? script.environment_failures : script.controller_failures).push_back(error);
    } else if (line == "browser lingers") {
      script.browser_lingers = true;
    } else {
      script.steps.push_back(line);
    }
  }
  return script;
}

}  // namespace

Script& script() {
  static Script& script = *new Script(read_script());
  return script;
}

}  // namespace tovik::stand_in
