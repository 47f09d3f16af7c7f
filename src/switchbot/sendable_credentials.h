// What a token and a secret may hold. SwitchBot issues both as short runs
// of letters and digits; the token travels as a header value and the secret
// keys the signature. Anything else is a slip of the copy (a space or a line
// break inside, a letter from another alphabet, half a document), which
// would otherwise fail as a refused header, a dropped connection or a
// rejection that cannot say which of the two is wrong.
#pragma once

#include <cstddef>
#include <optional>

#include "core/command_error.h"
#include "core/credentials.h"

namespace tovik {

// Far above SwitchBot's own lengths (96 and 32), and low enough that a pair,
// with every character escaped in its stored text, fits the credential
// store's 1280 units.
inline constexpr std::size_t max_key_length = 256;

// Nothing when the token and the secret each hold only visible ASCII (0x21 to
// 0x7E) and at most max_key_length characters; otherwise "invalid_input"
// naming the first of the two that does not, in a text that the page
// translates. An empty text passes: whether one is needed is the caller's.
std::optional<CommandError> unsendable_credentials(const Credentials& credentials);

}  // namespace tovik
