// Runs against the real Secret Service of the test session (gnome-keyring,
// unlocked). Each test uses an account of its own, so tests may run in
// parallel and never touch the program's own item.
#include "platform/credential_store.h"

#include <gtest/gtest.h>

// For opening a collection by its path, in the locked-keyring test only.
#define SECRET_API_SUBJECT_TO_CHANGE
#include <libsecret/secret.h>

#include <string>

namespace tovik {
namespace {

constexpr std::string_view service = "app.tovik.desktop";

// The program's schema, written out here to put items in the keyring the way
// other programs could.
const SecretSchema tovik_schema = {"app.tovik.desktop",
                                   SECRET_SCHEMA_NONE,
                                   {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                    {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                    {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                   0,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr};

class CredentialStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    account_ =
        std::string("facility-test-") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    auto opened = system_credential_store().open_entry(service, account_);
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<CredentialEntry>>(opened));
    entry_ = std::move(std::get<std::unique_ptr<CredentialEntry>>(opened));
  }
  void TearDown() override {
    if (entry_) (void)entry_->delete_password();
  }

  std::string account_;
  std::unique_ptr<CredentialEntry> entry_;
};

// The item as other programs see it: searched by its attributes alone, and
// expected to live in the keyring's default collection.
struct FoundItem {
  std::string label;
  std::string schema;
  bool in_default_collection;
};

std::string error_text(const GError* error) { return error != nullptr ? error->message : ""; }

std::optional<FoundItem> find_item(std::string_view account) {
  GError* error = nullptr;
  SecretService* secret_service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
  EXPECT_EQ(error, nullptr) << error_text(error);
  SecretCollection* collection = secret_collection_for_alias_sync(secret_service, SECRET_COLLECTION_DEFAULT,
                                                                  SECRET_COLLECTION_NONE, nullptr, &error);
  EXPECT_EQ(error, nullptr) << error_text(error);
  const std::string collection_path =
      collection != nullptr ? g_dbus_proxy_get_object_path(G_DBUS_PROXY(collection)) : "?";

  const std::string service_value(service);
  const std::string account_value(account);
  GHashTable* wanted = g_hash_table_new(g_str_hash, g_str_equal);
  g_hash_table_insert(wanted, const_cast<char*>("service"), const_cast<char*>(service_value.c_str()));
  g_hash_table_insert(wanted, const_cast<char*>("account"), const_cast<char*>(account_value.c_str()));
  GList* items =
      secret_service_search_sync(secret_service, nullptr, wanted, SECRET_SEARCH_ALL, nullptr, &error);
  EXPECT_EQ(error, nullptr) << error_text(error);
  g_hash_table_unref(wanted);

  std::optional<FoundItem> found;
  if (items != nullptr) {
    EXPECT_EQ(g_list_length(items), 1u) << "one item per entry";
    auto* item = SECRET_ITEM(items->data);
    gchar* label = secret_item_get_label(item);
    GHashTable* attributes = secret_item_get_attributes(item);
    const auto* schema = static_cast<const char*>(g_hash_table_lookup(attributes, "xdg:schema"));
    const std::string item_path = g_dbus_proxy_get_object_path(G_DBUS_PROXY(item));
    found = FoundItem{label, schema != nullptr ? schema : "", item_path.starts_with(collection_path + "/")};
    g_hash_table_unref(attributes);
    g_free(label);
  }
  g_list_free_full(items, g_object_unref);
  if (collection != nullptr) g_object_unref(collection);
  g_object_unref(secret_service);
  g_clear_error(&error);
  return found;
}

TEST_F(CredentialStoreTest, WritesReplacesReadsAndDeletesOneItem) {
  EXPECT_TRUE(std::holds_alternative<StoreNoEntry>(entry_->read_password()));
  EXPECT_TRUE(std::holds_alternative<StoreNoEntry>(entry_->delete_password()));

  ASSERT_TRUE(std::holds_alternative<StoreOk>(entry_->write_password(R"({"token":"a","secret":"b"})")));
  ASSERT_TRUE(std::holds_alternative<StoreOk>(entry_->write_password("second \xC3\xA9 text")));
  auto read = entry_->read_password();
  ASSERT_TRUE(std::holds_alternative<std::string>(read));
  EXPECT_EQ(std::get<std::string>(read), "second \xC3\xA9 text");

  auto item = find_item(account_);
  ASSERT_TRUE(item.has_value()) << "no item with the service and account attributes";
  EXPECT_TRUE(item->in_default_collection);
  EXPECT_EQ(item->schema, "app.tovik.desktop");
  EXPECT_NE(item->label.find("Tovik"), std::string::npos) << item->label;
  EXPECT_NE(item->label.find(account_), std::string::npos) << item->label;

  EXPECT_TRUE(std::holds_alternative<StoreOk>(entry_->delete_password()));
  EXPECT_TRUE(std::holds_alternative<StoreNoEntry>(entry_->read_password()));
  EXPECT_FALSE(find_item(account_).has_value());
}

TEST_F(CredentialStoreTest, EntriesOfOtherAccountsAreSeparate) {
  auto other = std::get<std::unique_ptr<CredentialEntry>>(
      system_credential_store().open_entry(service, account_ + "-other"));
  ASSERT_TRUE(std::holds_alternative<StoreOk>(entry_->write_password("mine")));
  ASSERT_TRUE(std::holds_alternative<StoreOk>(other->write_password("theirs")));
  ASSERT_TRUE(std::holds_alternative<StoreOk>(other->delete_password()));
  auto read = entry_->read_password();
  ASSERT_TRUE(std::holds_alternative<std::string>(read));
  EXPECT_EQ(std::get<std::string>(read), "mine");
}

std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// The limit counts UTF-16 code units, not bytes or code points.
TEST_F(CredentialStoreTest, WriteLimitIsCountedInUtf16CodeUnits) {
  const std::string kept = "kept";
  struct Case {
    std::string name;
    std::string text;
    bool accepted;
  };
  const Case cases[] = {
      {"1280 ASCII", std::string(1280, 'x'), true},
      {"1281 ASCII", std::string(1281, 'x'), false},
      {"1280 two-byte characters (2560 bytes)", repeat("\xC3\xA9", 1280), true},
      {"640 characters outside the BMP (surrogate pairs)", repeat("\xF0\x9F\x98\x80", 640), true},
      {"641 characters outside the BMP", repeat("\xF0\x9F\x98\x80", 641), false},
      {"1279 ASCII and one surrogate pair", std::string(1279, 'x') + "\xF0\x9F\x98\x80", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(std::holds_alternative<StoreOk>(entry_->write_password(kept)));
    auto written = entry_->write_password(c.text);
    auto read = entry_->read_password();
    ASSERT_TRUE(std::holds_alternative<std::string>(read));
    if (c.accepted) {
      EXPECT_TRUE(std::holds_alternative<StoreOk>(written));
      EXPECT_TRUE(std::get<std::string>(read) == c.text);
    } else {
      ASSERT_TRUE(std::holds_alternative<StoreFailure>(written));
      EXPECT_EQ(std::get<StoreFailure>(written).kind, StoreFailure::Kind::too_long);
      EXPECT_FALSE(std::get<StoreFailure>(written).description.empty());
      EXPECT_EQ(std::get<std::string>(read), kept) << "a refused write must leave the item as it was";
    }
  }
}

TEST_F(CredentialStoreTest, RefusesToWriteTextThatIsNotUtf8) {
  auto written = entry_->write_password("bad \xC0\xAF byte");
  ASSERT_TRUE(std::holds_alternative<StoreFailure>(written));
  EXPECT_EQ(std::get<StoreFailure>(written).kind, StoreFailure::Kind::undecodable);
  EXPECT_TRUE(std::holds_alternative<StoreNoEntry>(entry_->read_password()));
}

// Another program may put bytes that are not text under our attributes; that
// is a failure of its own kind, never a missing entry.
TEST_F(CredentialStoreTest, ItemHoldingNonTextReadsAsUndecodable) {
  const char bytes[] = {'{', '\xFF', '\xFE', '}'};
  SecretValue* value = secret_value_new(bytes, sizeof bytes, "application/octet-stream");
  GError* error = nullptr;
  ASSERT_TRUE(secret_password_store_binary_sync(&tovik_schema, SECRET_COLLECTION_DEFAULT, "binary", value,
                                                nullptr, &error, "service", std::string(service).c_str(),
                                                "account", account_.c_str(), nullptr));
  secret_value_unref(value);

  auto read = entry_->read_password();
  ASSERT_TRUE(std::holds_alternative<StoreFailure>(read));
  EXPECT_EQ(std::get<StoreFailure>(read).kind, StoreFailure::Kind::undecodable);
}

// A collection of its own, made through GNOME Keyring's interface for
// password-less set-up so that no prompt is needed, holding this test's item
// and then locked. The default collection, which other tests use, stays
// unlocked.
std::string create_locked_collection_with_item(std::string_view account) {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  EXPECT_EQ(error, nullptr) << error_text(error);
  constexpr const char* secrets = "org.freedesktop.secrets";
  constexpr const char* root = "/org/freedesktop/secrets";
  GVariant* opened =
      g_dbus_connection_call_sync(bus, secrets, root, "org.freedesktop.Secret.Service", "OpenSession",
                                  g_variant_new("(sv)", "plain", g_variant_new_string("")), nullptr,
                                  G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
  EXPECT_EQ(error, nullptr) << error_text(error);
  const gchar* session = nullptr;
  g_variant_get(opened, "(v&o)", nullptr, &session);

  GVariantBuilder properties;
  g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&properties, "{sv}", "org.freedesktop.Secret.Collection.Label",
                        g_variant_new_string("tovik locked test"));
  auto bytes = [](std::string_view text) {
    return g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, text.data(), text.size(), 1);
  };
  GVariant* created = g_dbus_connection_call_sync(
      bus, secrets, root, "org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface",
      "CreateWithMasterPassword",
      g_variant_new("(a{sv}(o@ay@ays))", &properties, session, bytes(""), bytes("pw"), "text/plain"), nullptr,
      G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
  EXPECT_EQ(error, nullptr) << error_text(error);
  const gchar* collection_path = nullptr;
  g_variant_get(created, "(&o)", &collection_path);
  std::string path = collection_path != nullptr ? collection_path : "";

  SecretService* secret_service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
  SecretCollection* collection = secret_collection_new_for_dbus_path_sync(
      secret_service, path.c_str(), SECRET_COLLECTION_NONE, nullptr, &error);
  EXPECT_EQ(error, nullptr) << error_text(error);
  GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
  const std::string service_value(service);
  const std::string account_value(account);
  g_hash_table_insert(attributes, const_cast<char*>("service"), const_cast<char*>(service_value.c_str()));
  g_hash_table_insert(attributes, const_cast<char*>("account"), const_cast<char*>(account_value.c_str()));
  SecretValue* value = secret_value_new("kept", -1, "text/plain");
  SecretItem* item = secret_item_create_sync(collection, &tovik_schema, attributes, "locked", value,
                                             SECRET_ITEM_CREATE_NONE, nullptr, &error);
  EXPECT_EQ(error, nullptr) << error_text(error);
  GList* to_lock = g_list_append(nullptr, collection);
  EXPECT_EQ(secret_service_lock_sync(secret_service, to_lock, nullptr, nullptr, &error), 1);
  EXPECT_EQ(error, nullptr) << error_text(error);

  // GNOME Keyring may take a moment after locking before a search lists the
  // item as locked; wait for that (bounded), so that the test judges the
  // store and not the daemon's settling.
  bool listed_locked = false;
  for (int attempt = 0; attempt < 100 && !listed_locked; ++attempt) {
    GVariantBuilder wanted;
    g_variant_builder_init(&wanted, G_VARIANT_TYPE("a{ss}"));
    g_variant_builder_add(&wanted, "{ss}", "service", service_value.c_str());
    g_variant_builder_add(&wanted, "{ss}", "account", account_value.c_str());
    GVariant* found = g_dbus_connection_call_sync(bus, secrets, root, "org.freedesktop.Secret.Service",
                                                  "SearchItems", g_variant_new("(a{ss})", &wanted), nullptr,
                                                  G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    EXPECT_EQ(error, nullptr) << error_text(error);
    if (found == nullptr) break;
    GVariant* locked = g_variant_get_child_value(found, 1);
    listed_locked = g_variant_n_children(locked) == 1;
    g_variant_unref(locked);
    g_variant_unref(found);
    if (!listed_locked) g_usleep(20000);
  }
  EXPECT_TRUE(listed_locked) << "the keyring never listed the item as locked";

  g_list_free(to_lock);
  if (item != nullptr) g_object_unref(item);
  secret_value_unref(value);
  g_hash_table_unref(attributes);
  if (collection != nullptr) g_object_unref(collection);
  g_object_unref(secret_service);
  g_variant_unref(created);
  g_variant_unref(opened);
  g_object_unref(bus);
  g_clear_error(&error);
  return path;
}

// Never a prompt (which would hang here, with no one to answer it), never
// "no entry": a failure that says the keyring is locked.
TEST_F(CredentialStoreTest, LockedItemFailsToReadAndToDeleteWithoutPrompting) {
  const std::string collection = create_locked_collection_with_item(account_);
  ASSERT_FALSE(collection.empty());
  auto read = entry_->read_password();
  ASSERT_TRUE(std::holds_alternative<StoreFailure>(read))
      << (std::holds_alternative<StoreNoEntry>(read) ? "no entry" : "read: " + std::get<std::string>(read));
  EXPECT_NE(std::get<StoreFailure>(read).description.find("locked"), std::string::npos);
  auto deleted = entry_->delete_password();
  ASSERT_TRUE(std::holds_alternative<StoreFailure>(deleted));
  EXPECT_NE(std::get<StoreFailure>(deleted).description.find("locked"), std::string::npos);
}

}  // namespace
}  // namespace tovik
