/*
 * Runs parse_envelope over a table of raw answers and compares each result with a JSON value or an
 * error. The table covers the three ways an answer can end: status code 100 yields the body,
 * another integer code an "api" error, and everything else "bad_response". Two further tests check
 * that the body's text comes through byte for byte and that very deep nesting is still read.
 */
#include <gtest/gtest.h>

#include "switchbot/signed_request.h"

namespace tovik {
namespace {

using nlohmann::json;

// Carries no status code, even when the answer held one that doesn't count, such as
// 9223372036854775808, which is one past INT64_MAX.
CommandError bad(std::string message) { return {"bad_response", std::nullopt, std::move(message)}; }
CommandError api(int64_t code, std::string message) { return {"api", code, std::move(message)}; }

struct Case {
  uint16_t status;
  std::string body;
  // A json here means the parse must succeed with that value, a CommandError that it must fail
  // with that error; the loop picks its checks by the type held.
  std::variant<json, CommandError> expected;
};

TEST(ParseEnvelope, MapsEveryShapeOfAnswer) {
  // The range cases turn on the decimal exponent of the first significant digit. In -0.00001e314
  // that digit is the fifth after the point, so 314 - 5 = 309, which is above 308 and refused.
  // 1e308 sits right at the edge, where only a real conversion decides. -2.5e-400 is merely too
  // small and reads as -0.0, and 0e999999 is zero whatever its exponent.
  const Case cases[] = {
      {200, R"({"statusCode":100,"message":"success","body":{"a":1}})", json{{"a", 1}}},
      {200, R"({"statusCode":100})", json(nullptr)},
      {200, R"({"statusCode":100,"body":[]})", json::array()},
      {200, " \t\r\n{\"statusCode\":100,\"body\":7}\n ", json(7)},
      {500, R"({"statusCode":100,"body":"x"})", json("x")},  // the HTTP status decides nothing
      {500, R"({"statusCode":190,"message":"device internal error"})", api(190, "device internal error")},
      {200, R"({"statusCode":161,"message":""})", api(161, "")},
      {200, R"({"statusCode":152})", api(152, "")},
      {200, R"({"statusCode":-5,"message":"m"})", api(-5, "m")},
      {200, R"({"statusCode":9223372036854775807})", api(INT64_MAX, "")},
      {200, R"({"statusCode":9223372036854775808})", bad("HTTP 200")},
      {200, R"({"statusCode":"100"})", bad("HTTP 200")},
      {200, R"({"statusCode":100.0})", bad("HTTP 200")},
      {200, R"({"statusCode":1e2})", bad("HTTP 200")},
      {200, R"({"statusCode":null,"message":7})", bad("HTTP 200")},
      {200, R"({"message":"Unauthorized"})", bad("Unauthorized")},
      {200, R"({"message":"","body":{}})", bad("HTTP 200")},
      {200, R"({})", bad("HTTP 200")},
      {502, R"([1,2])", bad("HTTP 502")},
      {502, R"("text")", bad("HTTP 502")},
      {502, "<html>Bad Gateway</html>", bad("HTTP 502: unexpected response from SwitchBot")},
      {502, "", bad("HTTP 502: unexpected response from SwitchBot")},
      {200, R"({"statusCode":100} {})", bad("HTTP 200: unexpected response from SwitchBot")},
      {200, R"({"statusCode":100)", bad("HTTP 200: unexpected response from SwitchBot")},
      // Read as strictly as the JSON reader reads: names by their value,
      // the last of two equal names, escapes in the message, a byte order
      // mark only at the very start, surrogate escapes only in pairs.
      {200, R"({"statusCode":100,"\u0062ody":[1]})", json::array({1})},
      {200, R"({"statusCode":100,"body":1,"body":2})", json(2)},
      {200, R"({"statusCode":1,"statusCode":100,"body":true})", json(true)},
      {200, R"({"statusCode":160,"message":"caf\u00e9 \"x\"\n"})", api(160, "caf\u00e9 \"x\"\n")},
      {200, "\xEF\xBB\xBF{\"statusCode\":100,\"body\":{}}", json::object()},
      {200, " \xEF\xBB\xBF{\"statusCode\":100}", bad("HTTP 200: unexpected response from SwitchBot")},
      {200, R"({"statusCode":100,"body":"\ud83d\ude00"})", json("\U0001F600")},
      {200, R"({"statusCode":100,"body":"\ud83d"})", bad("HTTP 200: unexpected response from SwitchBot")},
      {200, R"({"statusCode":100,"body":"\ude00"})", bad("HTTP 200: unexpected response from SwitchBot")},
      {200, "{\"statusCode\":100,\"body\":\"a\tb\"}", bad("HTTP 200: unexpected response from SwitchBot")},
      // Valid UTF-8 only, wherever a bad byte stands: the client repairs
      // an answer only when this check refuses it.
      {200, "{\"statusCode\":100,\"body\":\"caf\xC3\"}", bad("HTTP 200: unexpected response from SwitchBot")},
      {200, "{\"statusCode\":152,\"message\":\"\xED\xA0\x80\"}",
       bad("HTTP 200: unexpected response from SwitchBot")},
      {200, "{\"statusCode\":100,\"b\xFFody\":1}", bad("HTTP 200: unexpected response from SwitchBot")},
      {200, R"({"statusCode":100,"body":01})", bad("HTTP 200: unexpected response from SwitchBot")},
      {200, R"({"statusCode":100,"body":[1,]})", bad("HTTP 200: unexpected response from SwitchBot")},
      {200, R"({"statusCode":100,"body":{"a" 1}})", bad("HTTP 200: unexpected response from SwitchBot")},
      {200, R"({"statusCode":-0})", api(0, "")},
      {200, R"({"statusCode":-9223372036854775809})", bad("HTTP 200")},
      {200, R"({"statusCode":100,"body":[1e308,-2.5e-400,0e999999]})", json::array({1e308, -0.0, 0.0})},
      {200, R"({"statusCode":100,"body":1e309})", bad("HTTP 200: unexpected response from SwitchBot")},
      {200, R"({"statusCode":100,"body":-0.00001e314})", bad("HTTP 200: unexpected response from SwitchBot")},
  };
  for (const Case& c : cases) {
    Result<JsonText> got = parse_envelope(c.status, c.body);
    if (const auto* value = std::get_if<json>(&c.expected)) {
      // ASSERT leaves the test at the first wrong outcome, so value() is not reached on an error;
      // the remaining cases then don't run.
      ASSERT_TRUE(got.ok()) << c.body << " -> " << got.error().message;
      // Compared as parsed values, so blanks and the spelling of numbers don't count here; the
      // next test holds the exact text.
      EXPECT_EQ(json::parse(got.value().text), *value) << c.body;
    } else {
      ASSERT_FALSE(got.ok()) << c.body;
      EXPECT_EQ(got.error(), std::get<CommandError>(c.expected)) << c.body;
    }
  }
}

// The page receives the body exactly as SwitchBot wrote it: nothing is
// parsed and written out again on the way.
TEST(ParseEnvelope, HandsTheBodysOwnTextThrough) {
  // The blanks, 21.50 and 1e2 would not survive parsing and writing out again: 21.50, for one,
  // would come back as 21.5.
  const std::string body = R"({ "deviceList" : [ {"deviceId":"A1", "temperature": 21.50, "x": 1e2} ] })";
  // statusCode stands after body, so the body's place has to be remembered until the code is
  // known.
  Result<JsonText> got =
      parse_envelope(200, R"({"message":"success","body":)" + body + R"(,"statusCode":100})");
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(got.value().text, body);
  // A success without a body gives the text "null", so what is handed on is still JSON.
  EXPECT_EQ(parse_envelope(200, R"({"statusCode":100})").value().text, "null");
}

TEST(ParseEnvelope, SurvivesDeepNesting) {
  // 100,000 levels: scan_value keeps its open containers in a vector, where one call per level
  // could exhaust the thread's stack.
  std::string deep =
      R"({"statusCode":100,"body":)" + std::string(100000, '[') + std::string(100000, ']') + "}";
  EXPECT_TRUE(parse_envelope(200, deep).ok());
}

}  // namespace
}  // namespace tovik
