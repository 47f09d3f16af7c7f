// The credential store on the freedesktop Secret Service (GNOME Keyring,
// KWallet, KeePassXC), through libsecret. Each entry is one item in the
// default collection, found by the schema's two attributes.
#include "platform/credential_store.h"

#include <libsecret/secret.h>

#include <string>

#include "platform/utf8.h"

namespace tovik {

namespace {

// Items carry the schema name as the attribute "xdg:schema" besides these.
const SecretSchema schema = {
    "app.tovik.desktop",
    SECRET_SCHEMA_NONE,
    {
        {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
    },
    0,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

StoreFailure system_failure(std::string_view what, GError* error) {
  std::string description(what);
  description += ": ";
  description += error != nullptr && error->message != nullptr ? error->message : "unknown error";
  g_clear_error(&error);
  return StoreFailure{StoreFailure::Kind::system, std::move(description)};
}

class SecretServiceEntry final : public CredentialEntry {
 public:
  SecretServiceEntry(std::string_view service, std::string_view account)
      : service_(service), account_(account) {}

  StoreRead read_password() override {
    GError* error = nullptr;
    SecretValue* value = secret_password_lookup_binary_sync(
        &schema, nullptr, &error, "service", service_.c_str(), "account", account_.c_str(), nullptr);
    if (error != nullptr) return system_failure("Could not read from the system keyring", error);
    if (value == nullptr) return StoreNoEntry{};
    // Judge the bytes, not the content type that some other program may
    // have set: the entry is ours only if it holds UTF-8 text.
    gsize length = 0;
    const gchar* bytes = secret_value_get(value, &length);
    std::string text(bytes, length);
    StoreRead result = utf16_length(text)
                           ? StoreRead(std::move(text))
                           : StoreRead(StoreFailure{StoreFailure::Kind::undecodable,
                                                    "The keyring item holds data that is not UTF-8 text"});
    secret_value_unref(value);
    return result;
  }

  StoreDelete delete_password() override {
    GError* error = nullptr;
    const gboolean removed = secret_password_clear_sync(&schema, nullptr, &error, "service", service_.c_str(),
                                                        "account", account_.c_str(), nullptr);
    if (error != nullptr) return system_failure("Could not delete from the system keyring", error);
    if (!removed) return StoreNoEntry{};
    return StoreOk{};
  }

 protected:
  StoreWrite write_checked_password(std::string_view text) override {
    const std::string password(text);
    const std::string label = "Tovik: " + account_ + " (" + service_ + ")";
    GError* error = nullptr;
    const gboolean stored = secret_password_store_sync(
        &schema, SECRET_COLLECTION_DEFAULT, label.c_str(), password.c_str(), nullptr, &error, "service",
        service_.c_str(), "account", account_.c_str(), nullptr);
    if (error != nullptr) return system_failure("Could not write to the system keyring", error);
    if (!stored) {
      return StoreFailure{StoreFailure::Kind::system, "The system keyring did not store the credentials"};
    }
    return StoreOk{};
  }

 private:
  std::string service_;
  std::string account_;
};

class SecretServiceStore final : public CredentialStore {
 public:
  StoreOpen open_entry(std::string_view service, std::string_view account) override {
    return std::make_unique<SecretServiceEntry>(service, account);
  }
};

}  // namespace

CredentialStore& system_credential_store() {
  static SecretServiceStore store;
  return store;
}

}  // namespace tovik
