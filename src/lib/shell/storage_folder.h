// Whether the web view can keep the page's storage (its preferences) from
// run to run in the folder the shell hands it. A web view whose folder
// cannot be written still runs, but keeps what the page stores in memory
// only, and WebKitGTK's local storage does not even tell the page: so the
// shell finds out at start-up and tells the page (docs/bridge.md).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tovik {

// Makes the folder when it is missing and writes a small file into it,
// which it removes again. Nothing when that works; else why not, in words.
std::optional<std::string> storage_folder_problem(const std::filesystem::path& folder);

// The same, at start-up: where the folder cannot be written, says why on
// standard error in one line and gives false.
bool check_storage_folder(const std::filesystem::path& folder);

}  // namespace tovik
