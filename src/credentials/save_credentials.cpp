/*
 * Takes a pair through trimming, a trial request, the store and the cache, in that order. Each
 * step returns its error at once, so a later one runs only when all before it succeeded.
 */
#include "credentials/credential_entry.h"
#include "credentials/stored_credentials.h"
#include "credentials/stored_text.h"
#include "credentials/trim_white_space.h"
#include "switchbot/signed_request.h"

namespace tovik {

Result<JsonText> save_credentials(std::string_view token, std::string_view secret, CredentialStore& store,
                                  CredentialCache& cache) {
  Credentials trimmed{std::string(trim_white_space(token)), std::string(trim_white_space(secret))};
  // Judged after trimming, so a token of nothing but spaces counts as missing.
  if (trimmed.token.empty() || trimmed.secret.empty()) {
    return CommandError{"invalid_input", std::nullopt, "Both the token and the secret are needed"};
  }

  auto devices = signed_request(ApiRequest{"GET", "/devices", std::nullopt, trimmed}).get();
  if (!devices) return std::move(devices).error();

  const std::string text = stored_text(trimmed);
  auto entry = credential_entry(store, credential_account);
  if (!entry) return std::move(entry).error();
  auto written = entry.value()->write_password(text);
  if (auto* failure = std::get_if<StoreFailure>(&written)) return keychain_error(*failure);

  // Last, so that a failed write leaves the cache with its earlier pair. The text was built above,
  // so the pair can be moved from here.
  cache.replace(std::move(trimmed));
  return std::move(devices).value();
}

Result<JsonText> save_credentials(std::string_view token, std::string_view secret) {
  return save_credentials(token, secret, system_credential_store(), credential_cache());
}

}  // namespace tovik
