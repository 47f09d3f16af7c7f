// The system's credential store (the Secret Service keyring on Linux, the
// Credential Manager on Windows): one secret text per entry, addressed by a
// service name and an account name.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace tovik {

class CredentialEntry;

struct StoreOk {};
struct StoreNoEntry {};

struct StoreFailure {
  enum class Kind {
    system,       // the store refused or could not be reached
    undecodable,  // an entry exists but its content is not text
    too_long,     // the text exceeds what every platform's store can hold
  };
  Kind kind;
  std::string description;  // human-readable; never contains the secret
};

using StoreRead = std::variant<std::string, StoreNoEntry, StoreFailure>;
using StoreWrite = std::variant<StoreOk, StoreFailure>;
using StoreDelete = std::variant<StoreOk, StoreNoEntry, StoreFailure>;
using StoreOpen = std::variant<std::unique_ptr<CredentialEntry>, StoreFailure>;

// The longest text an entry takes, counted in UTF-16 code units: the Windows
// store's blob limit of 2560 bytes, applied on every platform so that a text
// saved on one platform fits on the other.
inline constexpr std::size_t max_stored_utf16_units = 1280;

// One entry. Calls block until the store answers and may be made from any
// thread.
class CredentialEntry {
 public:
  virtual ~CredentialEntry() = default;

  [[nodiscard]] virtual StoreRead read_password() = 0;

  // Refuses text that is not UTF-8 or that is longer than
  // max_stored_utf16_units, leaving the stored entry as it was; otherwise
  // creates the entry or replaces its text.
  [[nodiscard]] StoreWrite write_password(std::string_view text);

  [[nodiscard]] virtual StoreDelete delete_password() = 0;

 protected:
  // Called only with text that write_password accepted.
  [[nodiscard]] virtual StoreWrite write_checked_password(std::string_view text) = 0;
};

class CredentialStore {
 public:
  virtual ~CredentialStore() = default;
  [[nodiscard]] virtual StoreOpen open_entry(std::string_view service, std::string_view account) = 0;
};

// The platform's store; lives for the whole process.
CredentialStore& system_credential_store();

}  // namespace tovik
