#include "credentials/credential_entry.h"
#include "credentials/stored_credentials.h"

namespace tovik {

Result<Done> clear_credentials(CredentialStore& store, CredentialCache& cache) {
  // First and whatever follows: a failed delete must not leave the pair in
  // use for the rest of the session.
  cache.replace(std::nullopt);

  auto entry = credential_entry(store, credential_account);
  if (!entry) return std::move(entry).error();
  auto deleted = entry.value()->delete_password();
  if (auto* failure = std::get_if<StoreFailure>(&deleted)) return keychain_error(*failure);
  return Done{};
}

Result<Done> clear_credentials() { return clear_credentials(system_credential_store(), credential_cache()); }

}  // namespace tovik
