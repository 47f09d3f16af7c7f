// The answer of the command system_language: the first of the user's
// preferred display languages as the platform names it, or "en".
#pragma once

#include <string>

#include "platform/system_language.h"

namespace tovik {

// Splits the list at NUL code units, skips empty names and names that do not
// convert to UTF-8, and gives the first name kept, or "en" when none is.
std::string first_language(const LanguageList& list);

std::string system_language();

}  // namespace tovik
