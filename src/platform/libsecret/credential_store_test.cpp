// Runs against the real Secret Service: a GNOME Keyring of the test's own,
// unlocked.
#include "platform/credential_store.h"

#include <gtest/gtest.h>

#include <libsecret/secret.h>

#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "desktop-fixture/desktop_environment.h"

namespace tovik {
namespace {

// A reference at namespace scope, so the desktop is requested during static initialization and not
// inside a test. The locking test at the end reaches the keyring through it.
testing::DesktopEnvironment& test_desktop = testing::use_test_desktop({.display = false, .keyring = true});

// What `work` answers, run on a thread of its own and given a bounded time:
// a call that waits on a prompt no one answers would otherwise hang.
std::string within_limit(const std::function<std::string()>& work) {
  // packaged_task can only be moved, so a shared pointer lets the detached thread hold it for as
  // long as the call runs, independent of this frame.
  auto answer = std::make_shared<std::packaged_task<std::string()>>(work);
  std::future<std::string> future = answer->get_future();
  // Detached because a join would wait on a stuck call without limit. A future taken from a
  // packaged_task does not block when destroyed, unlike one from std::async.
  std::thread([answer] { (*answer)(); }).detach();
  if (future.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    ADD_FAILURE() << "no answer within 20 s: waiting on a prompt?";
    // Returning instead would let the stuck thread go on using locals that `work` captured by
    // reference from a test that has ended. The abort ends the whole test process, so the failure
    // is recorded first.
    std::abort();  // the thread cannot be stopped
  }
  return future.get();
}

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

// Each test gets an account named after itself, such as
// "facility-test-EntriesOfOtherAccountsAreSeparate", so an item left by one test is not read by
// another.
class CredentialStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    account_ =
        std::string("facility-test-") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    auto opened = system_credential_store().open_entry(service, account_);
    // A fatal failure here skips the test body, but TearDown still runs, with entry_ null.
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<CredentialEntry>>(opened));
    entry_ = std::move(std::get<std::unique_ptr<CredentialEntry>>(opened));
  }
  void TearDown() override {
    // The outcome is dropped on purpose: the test may have deleted the item already, or left the
    // keyring locked so that the delete is refused.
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
  // Judged by the item's object path lying below that of the default collection.
  bool in_default_collection;
};

std::string error_text(const GError* error) { return error != nullptr ? error->message : ""; }

// Asks libsecret directly instead of going through CredentialEntry, so it checks what the store
// wrote independently of how the store reads. No match gives nullopt; libsecret errors are
// recorded as test failures without ending the test.
std::optional<FoundItem> find_item(std::string_view account) {
  GError* error = nullptr;
  SecretService* secret_service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
  EXPECT_EQ(error, nullptr) << error_text(error);
  SecretCollection* collection = secret_collection_for_alias_sync(secret_service, SECRET_COLLECTION_DEFAULT,
                                                                  SECRET_COLLECTION_NONE, nullptr, &error);
  EXPECT_EQ(error, nullptr) << error_text(error);
  // With no default collection the path becomes "?", which no D-Bus object path starts with, so
  // in_default_collection comes out false.
  const std::string collection_path =
      collection != nullptr ? g_dbus_proxy_get_object_path(G_DBUS_PROXY(collection)) : "?";

  // A string_view promises no terminating null, so both values are copied into strings, which must
  // outlive the search.
  const std::string service_value(service);
  const std::string account_value(account);
  // Created without free functions: the table only borrows its keys and values, so unreferencing
  // it later leaves the literals and local strings alone.
  GHashTable* wanted = g_hash_table_new(g_str_hash, g_str_equal);
  g_hash_table_insert(wanted, const_cast<char*>("service"), const_cast<char*>(service_value.c_str()));
  g_hash_table_insert(wanted, const_cast<char*>("account"), const_cast<char*>(account_value.c_str()));
  // The null schema makes the search match on attributes alone. SECRET_SEARCH_ALL is what lets the
  // count below notice a duplicate; without it at most one match would come back.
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
    // The added slash keeps a sibling from matching: with the collection at /c/login, /c/login/3
    // is inside but /c/login2/3 is not. The label and schema are copied here, before their owners
    // are freed.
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
  // The second write must replace the first item, not add one beside it; find_item's count of one
  // checks that.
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

// Both entries share the service and differ only in account. The second is deleted within the
// test, since TearDown cleans up only entry_.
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

// `times` counts pieces, not bytes: the two-byte "\xC3\xA9" repeated 1280 times gives 2560 bytes.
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
  // The limit is 1280 units. A character outside the BMP takes two, so 640 of them make exactly
  // 1280 and 641 make 1282. The last row has 1280 code points but 1279 + 2 = 1281 units, so it is
  // refused.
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
    // Written anew for each row, so that after a refusal the read must give "kept" and not the
    // text of an earlier row.
    ASSERT_TRUE(std::holds_alternative<StoreOk>(entry_->write_password(kept)));
    auto written = entry_->write_password(c.text);
    auto read = entry_->read_password();
    ASSERT_TRUE(std::holds_alternative<std::string>(read));
    if (c.accepted) {
      EXPECT_TRUE(std::holds_alternative<StoreOk>(written));
      // Compared inside EXPECT_TRUE, so a mismatch does not print two texts of up to 2560 bytes.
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
  // C0 AF is an overlong encoding of "/", which UTF-8 forbids. The refusal must also create no
  // item, hence the read afterwards.
  auto written = entry_->write_password("bad \xC0\xAF byte");
  ASSERT_TRUE(std::holds_alternative<StoreFailure>(written));
  EXPECT_EQ(std::get<StoreFailure>(written).kind, StoreFailure::Kind::undecodable);
  EXPECT_TRUE(std::holds_alternative<StoreNoEntry>(entry_->read_password()));
}

// Another program may put bytes that are not text under our attributes; that
// is a failure of its own kind, never a missing entry.
TEST_F(CredentialStoreTest, ItemHoldingNonTextReadsAsUndecodable) {
  // FF and FE occur nowhere in valid UTF-8. The array has no terminating null, so its size of 4 is
  // passed along explicitly.
  const char bytes[] = {'{', '\xFF', '\xFE', '}'};
  SecretValue* value = secret_value_new(bytes, sizeof bytes, "application/octet-stream");
  GError* error = nullptr;
  // The attributes are name and value pairs ended by a null pointer. They match those of entry_,
  // so its read finds this item. The temporary string for the service lives until the call has
  // returned.
  ASSERT_TRUE(secret_password_store_binary_sync(&tovik_schema, SECRET_COLLECTION_DEFAULT, "binary", value,
                                                nullptr, &error, "service", std::string(service).c_str(),
                                                "account", account_.c_str(), nullptr));
  secret_value_unref(value);

  auto read = entry_->read_password();
  ASSERT_TRUE(std::holds_alternative<StoreFailure>(read));
  EXPECT_EQ(std::get<StoreFailure>(read).kind, StoreFailure::Kind::undecodable);
}

// The keyring locked (by the user, or after idling): every operation says so,
// never prompts (which would hang here, with no one to answer it) and never
// answers "no entry".
TEST_F(CredentialStoreTest, LockedKeyringFailsEveryOperationWithoutPrompting) {
  // Stored before locking, because a locked keyring refuses writes; with an item present, "no
  // entry" would be a plainly wrong answer.
  ASSERT_TRUE(std::holds_alternative<StoreOk>(entry_->write_password("kept")));
  ASSERT_TRUE(test_desktop.desktop().lock_keyring());

  // Generic because a read's outcome can hold a string while a write's or delete's does not.
  // Returning text lets a failed comparison show what came back.
  auto locked = [](const auto& outcome) -> std::string {
    if (!std::holds_alternative<StoreFailure>(outcome)) return "not a failure";
    return std::get<StoreFailure>(outcome).description;
  };
  const std::string says_so = "The system keyring is locked; unlock it and try again";
  EXPECT_EQ(within_limit([&] { return locked(entry_->read_password()); }), says_so);
  EXPECT_EQ(within_limit([&] { return locked(entry_->write_password("new")); }), says_so);
  EXPECT_EQ(within_limit([&] { return locked(entry_->delete_password()); }), says_so);
}

}  // namespace
}  // namespace tovik
