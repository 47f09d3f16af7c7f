/*
 * Feeds pairs of token and secret through unsendable_credentials and compares the outcome with the
 * exact refusal text, or with none. The cases sit on both sides of each limit: 256 and 257
 * characters, and the bytes just outside the visible range.
 */
#include "switchbot/sendable_credentials.h"

#include <gtest/gtest.h>

#include <string>

namespace tovik {
namespace {

// Spelled out in full, with 256 as a literal, so a change to the wording or to max_key_length
// shows up here.
const std::string token_refused =
    "“Token” can hold only letters A–Z, digits and symbols, without spaces, and at most 256 characters.";
const std::string secret_refused =
    "“Secret key” can hold only letters A–Z, digits and symbols, without spaces, and at most 256 characters.";

// Every visible ASCII character, from "!" to "~".
std::string visible_ascii() {
  std::string all;
  // Stops when c reaches 0x7F, which still fits a signed char; the result has 94 characters.
  for (char c = '!'; c <= '~'; ++c) all += c;
  return all;
}

TEST(SendableCredentials, TakesVisibleAsciiUpTo256CharactersAndNamesTheKeyAtFault) {
  struct Case {
    std::string token;
    std::string secret;
    std::optional<std::string> refusal;
  };
  const std::string good = "3f9c2a7d5e1b4c8a";
  const Case cases[] = {
      {good, good, std::nullopt},
      {visible_ascii(), visible_ascii(), std::nullopt},
      {std::string(256, 'a'), std::string(256, 'b'), std::nullopt},
      {"", "", std::nullopt},  // whether both are needed is the caller's
      {"3f9c 2a7d", good, token_refused},
      {"3f9c\t2a7d", good, token_refused},
      {"3f9c2a7d\n", good, token_refused},
      {"3f9c\x01", good, token_refused},
      {"3f9c\x7F", good, token_refused},
      {"3f9c\xC3\xA9", good, token_refused},  // é
      {"3f9c\xC2\xA0"
       "2a7d",
       good, token_refused},  // a no-break space inside
      {std::string(257, 'a'), good, token_refused},
      {std::string(100 * 1024, 'a'), good, token_refused},
      {good, "a1b2 c3d4", secret_refused},
      {good, "a1b2\xE3\x80\x80", secret_refused},  // an ideographic space
      {good, std::string(257, 'b'), secret_refused},
      {"bad token", "bad secret", token_refused},  // the token is named first
  };
  for (const Case& c : cases) {
    std::optional<CommandError> got = unsendable_credentials({c.token, c.secret});
    // Cut to 40 characters, since one token is 100 KB long.
    SCOPED_TRACE(c.token.substr(0, 40) + " / " + c.secret.substr(0, 40));
    if (!c.refusal) {
      EXPECT_FALSE(got.has_value()) << got->message;
    } else {
      // The outer parentheses keep the macro from splitting the braced list at its commas.
      EXPECT_EQ(got, (CommandError{"invalid_input", std::nullopt, *c.refusal}));
    }
  }
}

}  // namespace
}  // namespace tovik
