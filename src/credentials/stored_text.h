// The text that holds the credentials in the credential store: a compact JSON
// object, "token" first.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/credentials.h"

namespace tovik {

// {"token":…,"secret":…} with no whitespace. Quotation marks, backslashes and
// control characters are escaped; every other byte is written unchanged.
std::string stored_text(const Credentials& credentials);

// Reads what a store entry holds: one JSON value, optionally surrounded by
// space, tab, line feed or carriage return. Accepted are an object whose
// "token" and "secret" are each present once as strings, in either order,
// other members skipped; and an array of exactly two strings (token, secret).
// Anything else is unreadable: nothing.
std::optional<Credentials> read_stored_text(std::string_view text);

}  // namespace tovik
