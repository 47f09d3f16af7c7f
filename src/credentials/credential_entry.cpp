/*
 * Opens store entries under the program's service name and turns the store's variant answers into
 * Result, so that callers meet a failure only as a CommandError.
 */
#include "credentials/credential_entry.h"

namespace tovik {

Result<std::unique_ptr<CredentialEntry>> credential_entry(CredentialStore& store, std::string_view account) {
  auto opened = store.open_entry(credential_service, account);
  if (auto* failure = std::get_if<StoreFailure>(&opened)) return keychain_error(*failure);
  return std::move(std::get<std::unique_ptr<CredentialEntry>>(opened));
}

CommandError keychain_error(const StoreFailure& failure) {
  return CommandError{"keychain", std::nullopt, failure.description};
}

}  // namespace tovik
