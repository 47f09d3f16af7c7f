// The credential store on the freedesktop Secret Service (GNOME Keyring,
// KWallet, KeePassXC), through libsecret. Each entry is one item in the
// default collection, found by the schema's two attributes.
//
// The store never asks the keyring to unlock: the program calls it on its
// event loop's thread too, where an unlock prompt would hold the tray and the
// popup for as long as the prompt waits (for ever, where no prompt can be
// shown). A locked keyring is a failure that says so; the user unlocks it and
// tries again. For the same reason each operation gives up on a keyring that
// does not answer after a few seconds.
#include "platform/credential_store.h"

#include <libsecret/secret.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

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

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct HashTableUnref {
  void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
using HashTablePtr = std::unique_ptr<GHashTable, HashTableUnref>;

struct SecretValueUnref {
  void operator()(SecretValue* value) const { secret_value_unref(value); }
};
using SecretValuePtr = std::unique_ptr<SecretValue, SecretValueUnref>;

struct ItemList {
  GList* items = nullptr;
  ItemList() = default;
  ItemList(const ItemList&) = delete;
  ItemList& operator=(const ItemList&) = delete;
  ~ItemList() { g_list_free_full(items, g_object_unref); }
};

// A keyring that answers does so in milliseconds. One that hangs (its name
// owned, no answer coming) would hold each D-Bus call for 25 s, libsecret's
// default, two of them in the first read of a process.
constexpr std::chrono::seconds answer_limit{5};

// The cancellable that every keyring call of one operation shares: it is
// cancelled once the limit has passed, unless the operation ended first.
// Only this cancels it, so a cancelled call is one that got no answer.
class Deadline {
 public:
  Deadline() : cancellable_(g_cancellable_new()) {
    timer_ = std::thread([this] {
      std::unique_lock lock(mutex_);
      if (!ended_.wait_for(lock, answer_limit, [this] { return done_; })) {
        g_cancellable_cancel(cancellable_.get());
      }
    });
  }
  Deadline(const Deadline&) = delete;
  Deadline& operator=(const Deadline&) = delete;
  ~Deadline() {
    {
      const std::lock_guard lock(mutex_);
      done_ = true;
    }
    ended_.notify_one();
    timer_.join();
  }

  GCancellable* cancellable() const { return cancellable_.get(); }

 private:
  GObjectPtr<GCancellable> cancellable_;
  std::mutex mutex_;
  std::condition_variable ended_;
  bool done_ = false;
  std::thread timer_;
};

StoreFailure system_failure(std::string_view what, GError* error) {
  std::string description(what);
  description += ": ";
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
    description += "no answer within " + std::to_string(answer_limit.count()) + " seconds";
  } else {
    description += error != nullptr && error->message != nullptr ? error->message : "unknown error";
  }
  g_clear_error(&error);
  return StoreFailure{StoreFailure::Kind::system, std::move(description)};
}

// The page knows this text: its setup screen then asks the user to unlock
// the keyring, in the user's language.
StoreFailure locked_failure() {
  return StoreFailure{StoreFailure::Kind::system, "The system keyring is locked; unlock it and try again"};
}

class SecretServiceEntry final : public CredentialEntry {
 public:
  SecretServiceEntry(std::string_view service, std::string_view account)
      : service_(service), account_(account) {}

  StoreRead read_password() override {
    const Deadline deadline;
    // Another thread or program may delete the item between the search that
    // finds it and the loading of its secret; then look again.
    for (int attempt = 0; attempt < max_attempts; ++attempt) {
      ItemList found;
      GError* error = search(SECRET_SEARCH_LOAD_SECRETS, found, deadline);
      if (vanished(error)) continue;
      if (error != nullptr) return system_failure("Could not search the system keyring", error);
      if (found.items == nullptr) return StoreNoEntry{};
      auto* item = SECRET_ITEM(found.items->data);
      if (secret_item_get_locked(item)) return locked_failure();
      const SecretValuePtr value(secret_item_get_secret(item));
      if (!value) continue;
      // Judge the bytes, not the content type that some other program may
      // have set: the entry is ours only if it holds UTF-8 text.
      gsize length = 0;
      const gchar* bytes = secret_value_get(value.get(), &length);
      std::string text(bytes, length);
      if (!utf16_length(text)) {
        return StoreFailure{StoreFailure::Kind::undecodable,
                            "The keyring item holds data that is not UTF-8 text"};
      }
      return text;
    }
    return changing_failure();
  }

  StoreDelete delete_password() override {
    const Deadline deadline;
    for (int attempt = 0; attempt < max_attempts; ++attempt) {
      ItemList found;
      GError* error = search(SECRET_SEARCH_ALL, found, deadline);
      if (vanished(error)) continue;
      if (error != nullptr) return system_failure("Could not search the system keyring", error);
      if (found.items == nullptr) return StoreNoEntry{};
      // A locked item cannot be deleted; checking them all first keeps a
      // failed clear from removing only some of several copies.
      for (GList* at = found.items; at != nullptr; at = at->next) {
        if (secret_item_get_locked(SECRET_ITEM(at->data))) return locked_failure();
      }
      for (GList* at = found.items; at != nullptr; at = at->next) {
        // An item that someone else deleted meanwhile is gone all the same.
        if (!secret_item_delete_sync(SECRET_ITEM(at->data), deadline.cancellable(), &error) &&
            !vanished(error)) {
          return system_failure("Could not delete from the system keyring", error);
        }
      }
      return StoreOk{};
    }
    return changing_failure();
  }

 protected:
  StoreWrite write_checked_password(std::string_view text) override {
    const Deadline deadline;
    GError* error = nullptr;
    GObjectPtr<SecretService> secret_service(
        secret_service_get_sync(SECRET_SERVICE_NONE, deadline.cancellable(), &error));
    if (!secret_service) return system_failure("Could not reach the system keyring", error);
    GObjectPtr<SecretCollection> collection(
        secret_collection_for_alias_sync(secret_service.get(), SECRET_COLLECTION_DEFAULT,
                                         SECRET_COLLECTION_NONE, deadline.cancellable(), &error));
    if (error != nullptr) return system_failure("Could not open the system keyring", error);
    if (!collection) {
      return StoreFailure{StoreFailure::Kind::system, "The system keyring has no default collection"};
    }
    if (secret_collection_get_locked(collection.get())) return locked_failure();

    const std::string label = "Tovik: " + account_ + " (" + service_ + ")";
    const HashTablePtr attributes = new_attributes();
    const SecretValuePtr value(secret_value_new(text.data(), static_cast<gssize>(text.size()), "text/plain"));
    // Creating the item also loads it back, which fails when a delete from
    // another thread or program comes in between; then write it again.
    for (int attempt = 0; attempt < max_attempts; ++attempt) {
      GObjectPtr<SecretItem> item(
          secret_item_create_sync(collection.get(), &schema, attributes.get(), label.c_str(), value.get(),
                                  SECRET_ITEM_CREATE_REPLACE, deadline.cancellable(), &error));
      if (item) return StoreOk{};
      if (!vanished(error)) return system_failure("Could not write to the system keyring", error);
    }
    return changing_failure();
  }

 private:
  HashTablePtr new_attributes() const {
    HashTablePtr attributes(g_hash_table_new_full(g_str_hash, g_str_equal, nullptr, g_free));
    g_hash_table_insert(attributes.get(), const_cast<char*>("service"), g_strdup(service_.c_str()));
    g_hash_table_insert(attributes.get(), const_cast<char*>("account"), g_strdup(account_.c_str()));
    return attributes;
  }

  // Locked items are found too, and left locked. Returns the error, if any.
  GError* search(int flags, ItemList& found, const Deadline& deadline) const {
    GError* error = nullptr;
    found.items =
        secret_service_search_sync(nullptr, &schema, new_attributes().get(),
                                   static_cast<SecretSearchFlags>(flags), deadline.cancellable(), &error);
    return error;
  }

  // Consumes an error that only says an item has gone since it was found.
  // GNOME Keyring answers a call on a deleted item's path with UnknownMethod.
  static bool vanished(GError*& error) {
    if (!g_error_matches(error, SECRET_ERROR, SECRET_ERROR_NO_SUCH_OBJECT) &&
        !g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD) &&
        !g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_OBJECT)) {
      return false;
    }
    g_clear_error(&error);
    return true;
  }

  static StoreFailure changing_failure() {
    return StoreFailure{StoreFailure::Kind::system, "The keyring item kept changing while it was in use"};
  }

  static constexpr int max_attempts = 5;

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
