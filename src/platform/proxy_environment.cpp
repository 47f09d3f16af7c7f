#include "platform/proxy_environment.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <initializer_list>

namespace tovik {
namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowered(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), lower);
  return out;
}

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// The first of the variables that is set and not empty.
std::optional<std::string> first_set(std::initializer_list<const char*> names,
                                     const EnvironmentLookup& lookup) {
  for (const char* name : names) {
    std::optional<std::string> value = lookup(name);
    if (value && !value->empty()) return value;
  }
  return std::nullopt;
}

bool bypassed(std::string_view host, std::string_view no_proxy) {
  const std::string name = lowered(host);
  while (!no_proxy.empty()) {
    const auto comma = no_proxy.find(',');
    std::string_view entry = trimmed(no_proxy.substr(0, comma));
    no_proxy = comma == std::string_view::npos ? std::string_view() : no_proxy.substr(comma + 1);
    if (entry == "*") return true;
    if (!entry.empty() && entry.front() == '.') entry.remove_prefix(1);
    if (entry.empty()) continue;
    const std::string suffix = lowered(entry);
    if (name == suffix) return true;
    if (name.size() > suffix.size() && name.ends_with(suffix) &&
        name[name.size() - suffix.size() - 1] == '.') {
      return true;
    }
  }
  return false;
}

std::optional<std::string> percent_decoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    const std::string digits(text.substr(i + 1, 2));
    if (!std::isxdigit(static_cast<unsigned char>(digits[0])) ||
        !std::isxdigit(static_cast<unsigned char>(digits[1]))) {
      return std::nullopt;
    }
    out.push_back(static_cast<char>(std::strtol(digits.c_str(), nullptr, 16)));
    i += 2;
  }
  return out;
}

}  // namespace

std::optional<std::string> proxy_from_environment(std::string_view scheme, std::string_view host,
                                                  const EnvironmentLookup& lookup) {
  std::optional<std::string> proxy =
      lowered(scheme) == "https" ? first_set({"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}, lookup)
                                 : first_set({"http_proxy", "all_proxy", "ALL_PROXY"}, lookup);
  if (!proxy) return std::nullopt;
  if (std::optional<std::string> no_proxy = first_set({"no_proxy", "NO_PROXY"}, lookup)) {
    std::string_view bare = host;
    if (bare.size() >= 2 && bare.front() == '[' && bare.back() == ']') bare = bare.substr(1, bare.size() - 2);
    if (bypassed(bare, *no_proxy)) return std::nullopt;
  }
  return proxy;
}

std::optional<std::string> process_environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::optional<ProxyAddress> parse_proxy_address(std::string_view address) {
  ProxyAddress parsed;
  parsed.scheme = "http";
  address = trimmed(address);
  if (const auto separator = address.find("://"); separator != std::string_view::npos) {
    parsed.scheme = lowered(address.substr(0, separator));
    address.remove_prefix(separator + 3);
  }
  if (const auto slash = address.find('/'); slash != std::string_view::npos) {
    if (slash + 1 != address.size()) return std::nullopt;  // a path means something else was meant
    address.remove_suffix(1);
  }
  if (const auto at = address.rfind('@'); at != std::string_view::npos) {
    const std::string_view credentials = address.substr(0, at);
    const auto colon = credentials.find(':');
    std::optional<std::string> user = percent_decoded(credentials.substr(0, colon));
    std::optional<std::string> password =
        percent_decoded(colon == std::string_view::npos ? std::string_view() : credentials.substr(colon + 1));
    if (!user || !password) return std::nullopt;
    parsed.user = *std::move(user);
    parsed.password = *std::move(password);
    address.remove_prefix(at + 1);
  }
  std::string_view port;
  if (address.starts_with('[')) {
    const auto close = address.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    parsed.host = address.substr(1, close - 1);
    const std::string_view rest = address.substr(close + 1);
    if (!rest.empty() && !rest.starts_with(':')) return std::nullopt;
    if (!rest.empty()) port = rest.substr(1);
  } else {
    const auto colon = address.find(':');
    parsed.host = address.substr(0, colon);
    if (colon != std::string_view::npos) port = address.substr(colon + 1);
  }
  if (parsed.host.empty() || parsed.scheme.empty()) return std::nullopt;
  if (!port.empty()) {
    if (port.size() > 5 ||
        !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return std::nullopt;
    }
    const long number = std::strtol(std::string(port).c_str(), nullptr, 10);
    if (number < 1 || number > 65535) return std::nullopt;
    parsed.port = static_cast<std::uint16_t>(number);
  }
  return parsed;
}

}  // namespace tovik
