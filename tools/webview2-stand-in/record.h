// The stand-in runtime's record: one line for each call the host makes and
// each thing the stand-in does, appended to record.txt in the folder that
// TOVIK_WEBVIEW2_STAND_IN names (else the folder of the module itself),
// where the test reads it. The stand-in's browser process appends to the
// same file.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace tovik::stand_in {

// The folder of the record and the script, with its trailing backslash.
std::wstring stand_in_folder();

// Appends one line; safe from any thread and any process.
void record(std::string_view line);

// The same for a line that ends in its newline, without allocating: what
// a module unloading at the process's end may still do, once record() has
// been called.
void record_at_exit(const char* line);

// The folder of the module that holds this code (the stand-in's library,
// or its browser process), with its trailing backslash.
std::wstring own_folder();

}  // namespace tovik::stand_in
