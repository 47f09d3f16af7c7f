// The program's own item in the keyring of the test's desktop.
#pragma once

#include <memory>
#include <variant>

#include "credentials/credential_entry.h"

namespace tovik::testing {

inline std::unique_ptr<CredentialEntry> keyring_item() {
  return std::get<std::unique_ptr<CredentialEntry>>(
      system_credential_store().open_entry(credential_service, credential_account));
}

}  // namespace tovik::testing
