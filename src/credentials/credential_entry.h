// The one credential-store entry the program uses.
#pragma once

#include <memory>
#include <string_view>

#include "core/command_error.h"
#include "core/result.h"
#include "platform/credential_store.h"

namespace tovik {

inline constexpr std::string_view credential_service = "app.tovik.desktop";
inline constexpr std::string_view credential_account = "switchbot-credentials";

// Opens the store's entry for the service `app.tovik.desktop` and `account`.
[[nodiscard]] Result<std::unique_ptr<CredentialEntry>> credential_entry(CredentialStore& store,
                                                                        std::string_view account);

// Every store failure reaches the page as kind "keychain" with the store's
// own description.
CommandError keychain_error(const StoreFailure& failure);

}  // namespace tovik
