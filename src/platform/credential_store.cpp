/*
 * Checks a text the same way for every backend before write_checked_password sees it, so a refused
 * text never reaches the store.
 */
#include "platform/credential_store.h"

#include "platform/utf8.h"

namespace tovik {

StoreWrite CredentialEntry::write_password(std::string_view text) {
  const auto units = utf16_length(text);
  if (!units) {
    return StoreFailure{StoreFailure::Kind::undecodable, "The credential text is not valid UTF-8"};
  }
  // The limit itself is allowed: 1280 units pass and 1281 fail. A character beyond U+FFFF counts
  // as two.
  if (*units > max_stored_utf16_units) {
    return StoreFailure{StoreFailure::Kind::too_long,
                        "The credential text is " + std::to_string(*units) +
                            " UTF-16 code units long; the credential store takes at most " +
                            std::to_string(max_stored_utf16_units)};
  }
  return write_checked_password(text);
}

}  // namespace tovik
