// A JSON value kept as the text it arrived in, already checked to be exactly
// one JSON value. An answer of SwitchBot travels to the page this way, so
// that only the web view parses it.
#pragma once

#include <string>

namespace tovik {

struct JsonText {
  std::string text;

  bool operator==(const JsonText&) const = default;
};

}  // namespace tovik
