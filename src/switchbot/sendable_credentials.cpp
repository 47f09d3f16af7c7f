/*
 * Checks the token, then the secret, against one rule of length and visible ASCII, and turns the
 * first breach into an error that names the box to correct.
 */
#include "switchbot/sendable_credentials.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace tovik {
namespace {

bool sendable(std::string_view key) {
  // Bytes from 0x80 up fail whether char is signed (below "!") or unsigned (above "~").
  return key.size() <= max_key_length &&
         std::all_of(key.begin(), key.end(), [](char c) { return c >= '!' && c <= '~'; });
}

// Names the box as the setup screen labels it; the page translates the text.
CommandError refused(std::string_view box) {
  std::string message = "“";
  message.append(box).append("” can hold only letters A–Z, digits and symbols, without spaces, and at most ");
  message.append(std::to_string(max_key_length)).append(" characters.");
  return CommandError{"invalid_input", std::nullopt, std::move(message)};
}

}  // namespace

std::optional<CommandError> unsendable_credentials(const Credentials& credentials) {
  // Checked first, so when both are bad the message names the token.
  if (!sendable(credentials.token)) return refused("Token");
  if (!sendable(credentials.secret)) return refused("Secret key");
  return std::nullopt;
}

}  // namespace tovik
