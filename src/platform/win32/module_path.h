// Where a module of the running process lies, however long its path.
#pragma once

#include <windows.h>

#include <string>

namespace tovik {

// The module's file; null names the program. Empty when it cannot be read.
std::wstring module_path(HMODULE module);

// The module's folder, with its trailing backslash.
std::wstring module_folder(HMODULE module);

}  // namespace tovik
