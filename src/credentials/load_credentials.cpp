#include "credentials/credential_entry.h"
#include "credentials/stored_credentials.h"
#include "credentials/stored_text.h"

namespace tovik {

Result<std::optional<Credentials>> load_credentials(CredentialStore& store, CredentialCache& cache) {
  const auto seen = cache.snapshot();
  if (seen.credentials) return seen.credentials;

  auto entry = credential_entry(store, credential_account);
  if (!entry) return std::move(entry).error();
  auto read = entry.value()->read_password();
  if (std::holds_alternative<StoreNoEntry>(read)) return std::optional<Credentials>();
  if (auto* failure = std::get_if<StoreFailure>(&read)) return keychain_error(*failure);

  // Unreadable text counts as nothing stored; it stays in the store until the
  // next save or clear replaces it.
  auto credentials = read_stored_text(std::get<std::string>(read));
  cache.fill_unless_changed(credentials, seen);
  return credentials;
}

std::optional<Credentials> cached_credentials() { return credential_cache().snapshot().credentials; }

Result<std::optional<Credentials>> load_credentials() {
  return load_credentials(system_credential_store(), credential_cache());
}

}  // namespace tovik
