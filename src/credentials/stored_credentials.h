// Loading, saving and clearing the SwitchBot credentials: the credential
// store's entry behind the process-wide cache. Credentials leave this module
// only to sign requests.
#pragma once

#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/credentials.h"
#include "core/json_text.h"
#include "core/result.h"
#include "credentials/credential_cache.h"
#include "platform/credential_store.h"

namespace tovik {

// The stored credentials (from the cache when it holds them), or nothing when
// none are stored or the stored text is unreadable. Store failures: kind
// "keychain".
[[nodiscard]] Result<std::optional<Credentials>> load_credentials();

// What the cache holds, without touching the credential store: nothing when
// the cache is empty, which does not mean that nothing is stored. Never blocks.
[[nodiscard]] std::optional<Credentials> cached_credentials();

// Trims both texts, checks them with one device-list request, stores and
// caches them, and returns the body of that request's answer. Nothing is
// stored when the check fails. Blocks on the request: call it off the UI
// thread.
[[nodiscard]] Result<JsonText> save_credentials(std::string_view token, std::string_view secret);

// Empties the cache, then deletes the stored entry; nothing stored counts as
// success.
[[nodiscard]] Result<Done> clear_credentials();

// The same on a given store and cache, for tests that need a store the
// system's own cannot imitate.
[[nodiscard]] Result<std::optional<Credentials>> load_credentials(CredentialStore& store,
                                                                  CredentialCache& cache);
[[nodiscard]] Result<JsonText> save_credentials(std::string_view token, std::string_view secret,
                                                CredentialStore& store, CredentialCache& cache);
[[nodiscard]] Result<Done> clear_credentials(CredentialStore& store, CredentialCache& cache);

}  // namespace tovik
