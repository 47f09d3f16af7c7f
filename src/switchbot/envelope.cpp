// parse_envelope: the reading of SwitchBot's answer envelope, in one pass
// over its text. The pass checks the text as strictly as the program's JSON
// reader would (one value, nothing but blanks around it, well-formed strings
// and numbers, no number beyond a double's range, paired surrogate escapes,
// a UTF-8 byte order mark allowed at the start), reads the top-level members
// statusCode and message, and notes where the body member's value stands, so
// that the body's own text goes to the page without being parsed and written
// out again.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/utf8.h"
#include "switchbot/signed_request.h"

namespace tovik {
namespace {

constexpr std::size_t invalid = std::string_view::npos;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::size_t skip_blanks(std::string_view s, std::size_t at) {
  while (at < s.size() && is_blank(s[at])) ++at;
  return at;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::optional<unsigned> hex4(std::string_view s, std::size_t at) {
  if (at + 4 > s.size()) return std::nullopt;
  unsigned value = 0;
  for (std::size_t i = at; i < at + 4; ++i) {
    const char c = s[i];
    unsigned digit = 0;
    if (is_digit(c)) {
      digit = static_cast<unsigned>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    value = value * 16 + digit;
  }
  return value;
}

// The string that starts at `at` (its opening quote): the position after its
// closing quote, or `invalid`. With `decoded`, its value is written there.
std::size_t scan_string(std::string_view s, std::size_t at, std::string* decoded) {
  if (at >= s.size() || s[at] != '"') return invalid;
  ++at;
  while (at < s.size()) {
    const auto byte = static_cast<unsigned char>(s[at]);
    if (byte == '"') return at + 1;
    if (byte < 0x20) return invalid;
    if (byte == '\\') {
      if (at + 1 >= s.size()) return invalid;
      const char escape = s[at + 1];
      at += 2;
      char plain = 0;
      switch (escape) {
        case '"':
          plain = '"';
          break;
        case '\\':
          plain = '\\';
          break;
        case '/':
          plain = '/';
          break;
        case 'b':
          plain = '\b';
          break;
        case 'f':
          plain = '\f';
          break;
        case 'n':
          plain = '\n';
          break;
        case 'r':
          plain = '\r';
          break;
        case 't':
          plain = '\t';
          break;
        case 'u': {
          std::optional<unsigned> unit = hex4(s, at);
          if (!unit) return invalid;
          at += 4;
          char32_t code = *unit;
          if (code >= 0xDC00 && code <= 0xDFFF) return invalid;  // a low surrogate alone
          if (code >= 0xD800 && code <= 0xDBFF) {
            std::optional<unsigned> low =
                at + 1 < s.size() && s[at] == '\\' && s[at + 1] == 'u' ? hex4(s, at + 2) : std::nullopt;
            if (!low || *low < 0xDC00 || *low > 0xDFFF) return invalid;
            at += 6;
            code = 0x10000 + ((code - 0xD800) << 10) + (*low - 0xDC00);
          }
          if (decoded != nullptr) append_utf8(*decoded, code);
          continue;
        }
        default:
          return invalid;
      }
      if (decoded != nullptr) decoded->push_back(plain);
      continue;
    }
    if (byte < 0x80) {  // most of an answer: no decoding needed
      if (decoded != nullptr) decoded->push_back(static_cast<char>(byte));
      ++at;
      continue;
    }
    std::optional<CodePoint> point = decode_utf8_at(s, at);
    if (!point) return invalid;
    if (decoded != nullptr) decoded->append(s.substr(at, point->length));
    at += point->length;
  }
  return invalid;
}

struct Number {
  std::size_t end = invalid;
  bool integer = false;  // no fraction, no exponent
};

// Whether a number of JSON's grammar lies beyond a double's range, which the
// JSON reader refuses as an overflow although the grammar allows it. The
// decimal exponent of its first significant digit says so at once, but for
// numbers right at the edge.
bool beyond_double(std::string_view number) {
  std::size_t i = number.front() == '-' ? 1 : 0;
  const std::size_t whole_start = i;
  while (i < number.size() && is_digit(number[i])) ++i;
  const std::string_view whole = number.substr(whole_start, i - whole_start);
  std::string_view fraction;
  if (i < number.size() && number[i] == '.') {
    const std::size_t fraction_start = ++i;
    while (i < number.size() && is_digit(number[i])) ++i;
    fraction = number.substr(fraction_start, i - fraction_start);
  }
  int64_t exponent = 0;
  if (i < number.size()) {  // 'e' or 'E'
    ++i;
    const bool negative = number[i] == '-';
    if (number[i] == '+' || number[i] == '-') ++i;
    for (; i < number.size(); ++i)
      exponent = std::min<int64_t>(exponent * 10 + (number[i] - '0'), 1'000'000'000);
    if (negative) exponent = -exponent;
  }
  int64_t magnitude = 0;
  if (std::size_t first = whole.find_first_not_of('0'); first != std::string_view::npos) {
    magnitude = static_cast<int64_t>(whole.size() - first) - 1 + exponent;
  } else if (first = fraction.find_first_not_of('0'); first != std::string_view::npos) {
    magnitude = -static_cast<int64_t>(first) - 1 + exponent;
  } else {
    return false;  // zero
  }
  if (magnitude != 308) return magnitude > 308;
  double value = 0;
  return std::from_chars(number.data(), number.data() + number.size(), value).ec ==
         std::errc::result_out_of_range;
}

Number scan_number(std::string_view s, std::size_t at) {
  std::size_t i = at;
  if (i < s.size() && s[i] == '-') ++i;
  if (i >= s.size() || !is_digit(s[i])) return {};
  if (s[i] == '0') {
    ++i;
  } else {
    while (i < s.size() && is_digit(s[i])) ++i;
  }
  bool integer = true;
  if (i < s.size() && s[i] == '.') {
    ++i;
    if (i >= s.size() || !is_digit(s[i])) return {};
    while (i < s.size() && is_digit(s[i])) ++i;
    integer = false;
  }
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (i >= s.size() || !is_digit(s[i])) return {};
    while (i < s.size() && is_digit(s[i])) ++i;
    integer = false;
  }
  // An integer of up to 300 digits is well inside a double's range.
  if ((!integer || i - at > 300) && beyond_double(s.substr(at, i - at))) return {};
  return {i, integer};
}

std::size_t scan_scalar(std::string_view s, std::size_t at) {
  if (at >= s.size()) return invalid;
  switch (s[at]) {
    case '"':
      return scan_string(s, at, nullptr);
    case 't':
      return s.substr(at, 4) == "true" ? at + 4 : invalid;
    case 'f':
      return s.substr(at, 5) == "false" ? at + 5 : invalid;
    case 'n':
      return s.substr(at, 4) == "null" ? at + 4 : invalid;
    default:
      return scan_number(s, at).end;
  }
}

// A member's name and its colon, from `at`: the position after the colon.
std::size_t scan_name(std::string_view s, std::size_t at, std::string* decoded) {
  at = scan_string(s, skip_blanks(s, at), decoded);
  if (at == invalid) return invalid;
  at = skip_blanks(s, at);
  return at < s.size() && s[at] == ':' ? at + 1 : invalid;
}

// The value that starts at or after `at` (after blanks): the position right
// after it, or `invalid`. Containers are walked with a stack of their own,
// so that no nesting depth can exhaust the thread's stack.
std::size_t scan_value(std::string_view s, std::size_t at) {
  std::vector<char> open;  // '{' or '[' of each container being read
  for (;;) {
    at = skip_blanks(s, at);
    if (at >= s.size()) return invalid;
    bool value_done = false;
    if (s[at] == '{' || s[at] == '[') {
      const char kind = s[at];
      at = skip_blanks(s, at + 1);
      if (at < s.size() && s[at] == (kind == '{' ? '}' : ']')) {
        ++at;
        value_done = true;
      } else {
        open.push_back(kind);
        if (kind == '{' && (at = scan_name(s, at, nullptr)) == invalid) return invalid;
      }
    } else {
      at = scan_scalar(s, at);
      if (at == invalid) return invalid;
      value_done = true;
    }
    // After a complete value: close containers, or go on to the next member
    // or element.
    while (value_done) {
      if (open.empty()) return at;
      at = skip_blanks(s, at);
      if (at >= s.size()) return invalid;
      const char kind = open.back();
      if (s[at] == (kind == '{' ? '}' : ']')) {
        open.pop_back();
        ++at;
      } else if (s[at] == ',') {
        ++at;
        if (kind == '{' && (at = scan_name(s, at, nullptr)) == invalid) return invalid;
        value_done = false;
      } else {
        return invalid;
      }
    }
  }
}

// What the one pass finds in an envelope that is a JSON object. A name that
// comes twice counts with its last value, as with the JSON reader.
struct Members {
  std::size_t count = 0;
  std::optional<int64_t> status_code;  // a JSON integer within 64 signed bits
  std::optional<std::string> message;  // a non-empty JSON text
  std::optional<std::string_view> body;
};

// The value of a statusCode member, when it is an integer that 64 signed
// bits hold; 100.0, 1e2, "100" and null do not count.
std::optional<int64_t> integer_of(std::string_view value) {
  const Number number = scan_number(value, 0);
  if (number.end != value.size() || !number.integer) return std::nullopt;
  int64_t out = 0;
  auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), out);
  if (error != std::errc() || end != value.data() + value.size()) return std::nullopt;
  return out;
}

// The object from `at` (its opening brace) to its end; false: not JSON.
bool scan_envelope(std::string_view s, std::size_t at, Members& members, std::size_t& end) {
  at = skip_blanks(s, at + 1);
  if (at < s.size() && s[at] == '}') {
    end = at + 1;
    return true;
  }
  for (;;) {
    std::string name;
    at = scan_name(s, at, &name);
    if (at == invalid) return false;
    const std::size_t start = skip_blanks(s, at);
    at = scan_value(s, start);
    if (at == invalid) return false;
    const std::string_view value = s.substr(start, at - start);
    ++members.count;
    if (name == "statusCode") {
      members.status_code = integer_of(value);
    } else if (name == "message") {
      std::string text;
      const bool is_text = value.front() == '"';
      if (is_text) (void)scan_string(value, 0, &text);
      members.message = is_text && !text.empty() ? std::optional(std::move(text)) : std::nullopt;
    } else if (name == "body") {
      members.body = value;
    }
    at = skip_blanks(s, at);
    if (at >= s.size()) return false;
    if (s[at] == '}') {
      end = at + 1;
      return true;
    }
    if (s[at] != ',') return false;
    ++at;
  }
}

CommandError bad_response(std::string message) { return {"bad_response", std::nullopt, std::move(message)}; }

}  // namespace

Result<JsonText> parse_envelope(uint16_t http_status, std::string_view body) {
  std::string status_text = "HTTP " + std::to_string(http_status);
  const std::string unexpected = status_text + ": unexpected response from SwitchBot";
  std::size_t at = body.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  at = skip_blanks(body, at);

  Members members;
  std::size_t end = invalid;
  const bool object = at < body.size() && body[at] == '{';
  if (object) {
    if (!scan_envelope(body, at, members, end)) return bad_response(unexpected);
  } else {
    end = scan_value(body, at);
    if (end == invalid) return bad_response(unexpected);
  }
  if (skip_blanks(body, end) != body.size()) return bad_response(unexpected);
  if (!object || members.count == 0) return bad_response(status_text);

  if (!members.status_code) return bad_response(members.message ? *members.message : status_text);
  if (*members.status_code == 100) {
    return JsonText{members.body ? std::string(*members.body) : std::string("null")};
  }
  return CommandError{"api", members.status_code, members.message.value_or("")};
}

}  // namespace tovik
