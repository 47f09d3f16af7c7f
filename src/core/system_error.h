// The failure of one of the shell's own facilities: the window and its web
// view, the tray, the image decoder, start at login, the link opener. Such a
// failure never reaches the page as a command's CommandError: it ends the
// program at start-up, or the page hears it as the shell's plain-text
// refusal. So it carries a description and no kind of the record.
#pragma once

#include <string>

namespace tovik {

struct SystemError {
  std::string message;  // English, one line

  bool operator==(const SystemError&) const = default;
};

}  // namespace tovik
