// Runs the Windows program under Wine for a test, as a user starts it: the
// test flavour, or the product built beside it (cmake/ProductProgram.cmake),
// with the stand-in WebView2 runtime (tools/webview2-stand-in) where the
// test puts it: beside the program as WebView2Loader.dll, or installed, its
// folder named in the registry as the runtime's updater names it. Each run
// has a scratch folder of its own, with a copy of the program, the
// stand-in's script and its record.
#pragma once

#include <windows.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tovik::testing {

enum class Program {
  test_flavour,  // this build's
  product,       // what users get, which honours no variable of the tests
};

// The program's file as built.
std::filesystem::path program_file(Program program);

enum class StandInRuntime {
  none,            // no runtime anywhere
  beside_program,  // WebView2Loader.dll in the program's folder
  installed,       // the installed runtime's own library, as the registry finds it
  both,
};

struct ProgramRun {
  bool ended = false;  // false: it ran past the bound and was stopped
  DWORD exit_code = 0;
  std::string output;               // standard output and error
  std::vector<std::string> record;  // the stand-in's, line by line

  // The first line of the record at or after `from` that holds `text`; the
  // record's size when none does.
  std::size_t find(std::string_view text, std::size_t from = 0) const;
  bool has(std::string_view text) const { return find(text) < record.size(); }
  // How many lines hold `text`.
  std::size_t count(std::string_view text) const;
  // The whole record, for a failure's message.
  std::string record_text() const;
};

struct RunOptions {
  Program program = Program::test_flavour;
  // Called about every 50 ms while the program runs, with its process and
  // the stand-in's record so far, to watch or act on it as a user would.
  std::function<void(HANDLE process, const std::vector<std::string>& record)> meanwhile;
};

// Runs the program until it ends by itself, for a minute at most. Every run
// has the tests' variables set: the test flavour writes its message box to
// standard error, and its SwitchBot client reaches nothing but a closed port
// of this machine.
ProgramRun run_program(StandInRuntime runtime, std::string_view script, const RunOptions& options = {});

}  // namespace tovik::testing
