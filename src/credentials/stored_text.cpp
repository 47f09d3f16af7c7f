/*
 * Writes a token and secret as JSON text by hand, so that member order, escapes and the absence of
 * whitespace are fixed here, and reads such text back through the JSON library. Reading goes from
 * the whole text to one parsed value and then, by its kind, to the object or the array reader.
 * Malformed or unexpected input comes back as an empty optional rather than as a parse exception.
 */
#include "credentials/stored_text.h"

#include <nlohmann/json.hpp>

namespace tovik {

namespace {

using nlohmann::json;

void append_json_string(std::string& out, std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  out += '"';
  for (const char c : text) {
    // Bytes from 0x80 up are negative where char is signed and would pass for control characters
    // below; as unsigned, 0xC3 is 195 and is copied as it is.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (byte < 0x20) {
          out += "\\u00";
          out += hex[byte >> 4];
          out += hex[byte & 0xF];
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

std::optional<Credentials> from_object(const json& value) {
  const auto token = value.find("token");
  const auto secret = value.find("secret");
  if (token == value.end() || secret == value.end() || !token->is_string() || !secret->is_string()) {
    return std::nullopt;
  }
  return Credentials{token->get<std::string>(), secret->get<std::string>()};
}

std::optional<Credentials> from_array(const json& value) {
  // The size is tested first, since indexing a const array past its end is undefined.
  if (value.size() != 2 || !value[0].is_string() || !value[1].is_string()) return std::nullopt;
  return Credentials{value[0].get<std::string>(), value[1].get<std::string>()};
}

}  // namespace

std::string stored_text(const Credentials& credentials) {
  std::string out = "{\"token\":";
  append_json_string(out, credentials.token);
  out += ",\"secret\":";
  append_json_string(out, credentials.secret);
  out += '}';
  return out;
}

std::optional<Credentials> read_stored_text(std::string_view text) {
  // The JSON reader would skip a byte-order mark, which is not among the
  // characters allowed around the value.
  if (text.starts_with("\xEF\xBB\xBF")) return std::nullopt;

  // The reader keeps only the last of repeated keys, so count them as they
  // pass: a repeated "token" or "secret" makes the text unreadable.
  int tokens = 0;
  int secrets = 0;
  const json::parser_callback_t count_keys = [&](int depth, json::parse_event_t event, json& parsed) {
    // Depth 1 means the outermost object's own keys, so a "token" inside a nested member is not
    // counted. The key arrives with its escapes already decoded.
    if (event == json::parse_event_t::key && depth == 1) {
      if (parsed == "token") ++tokens;
      if (parsed == "secret") ++secrets;
    }
    return true;
  };
  // Malformed text gives a discarded value, neither object nor array, and so falls through to the
  // last return.
  const json value = json::parse(text.begin(), text.end(), count_keys, /*allow_exceptions=*/false);
  if (value.is_object()) {
    if (tokens != 1 || secrets != 1) return std::nullopt;
    return from_object(value);
  }
  if (value.is_array()) return from_array(value);
  return std::nullopt;
}

}  // namespace tovik
