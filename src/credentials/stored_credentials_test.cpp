// Load and clear against a real keyring of the test's own, and against a
// fake store only for what the keyring cannot be made to do (fail to open,
// read or delete one entry; a read that a clear overtakes). Credentials are
// compared with EXPECT_TRUE so that a failure never prints them.
#include "credentials/stored_credentials.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include "credentials/credential_entry.h"
#include "desktop-fixture/test_keyring.h"

namespace tovik {
namespace {

// Initialised at namespace scope, so that the test keyring is chosen before a test body opens an
// entry.
const bool keyring_of_its_own = testing::use_test_keyring();

// The program's own keyring item, written and read past the module.
std::unique_ptr<CredentialEntry> real_entry() {
  // std::get throws when the store answers with a failure, so a keyring that cannot be opened
  // stops the test here.
  return std::get<std::unique_ptr<CredentialEntry>>(
      system_credential_store().open_entry(credential_service, credential_account));
}

class StoredCredentialsTest : public ::testing::Test {
 protected:
  // The result is dropped because having no entry to delete is fine here. The keyring outlasts a
  // single test, so the entry is removed both before and after each one.
  void SetUp() override { (void)real_entry()->delete_password(); }
  void TearDown() override { (void)real_entry()->delete_password(); }

  Result<std::optional<Credentials>> load() { return load_credentials(system_credential_store(), cache_); }

  // A new cache for each test, apart from the process-wide one, so that no pair cached by one test
  // can answer a load in another.
  CredentialCache cache_;
};

// Nothing stored, or a text that holds no pair: no credentials, nothing
// cached, and what is stored stays as it was.
TEST_F(StoredCredentialsTest, NothingOrAnUnreadableTextLoadsNone) {
  // The second text is valid JSON but has no secret, so it yields no pair.
  const std::optional<std::string_view> stored[] = {std::nullopt, R"({"token":"tok"})"};
  for (const auto& text : stored) {
    SCOPED_TRACE(text.value_or("(nothing)"));
    (void)real_entry()->delete_password();
    if (text) {
      ASSERT_TRUE(std::holds_alternative<StoreOk>(real_entry()->write_password(*text)));
    }
    auto loaded = load();
    ASSERT_TRUE(loaded.ok());
    EXPECT_FALSE(loaded.value().has_value());
    EXPECT_FALSE(cache_.snapshot().credentials.has_value());
    // Reads the entry directly, since load() gives the same empty answer for a missing entry and
    // for an unreadable one.
    auto still = real_entry()->read_password();
    if (text) {
      ASSERT_TRUE(std::holds_alternative<std::string>(still));
      EXPECT_EQ(std::get<std::string>(still), *text);
    } else {
      EXPECT_TRUE(std::holds_alternative<StoreNoEntry>(still));
    }
  }
}

TEST_F(StoredCredentialsTest, ReadableTextLoadsIntoCacheWhichThenAnswersAlone) {
  const Credentials expected{"tok", "sec"};
  // A pair is read from an object with its keys in either order and with others beside them, or
  // from an array of token, then secret.
  const std::string_view texts[] = {
      R"({"token":"tok","secret":"sec"})",
      R"({"secret":"sec","token":"tok"})",
      R"({"note":"x","token":"tok","secret":"sec","n":1})",
      R"(["tok","sec"])",
  };
  for (auto text : texts) {
    SCOPED_TRACE(text);
    // Fresh for each text: with a shared cache, the pair from the first round would answer the
    // later loads and their texts would never be read.
    CredentialCache cache;
    ASSERT_TRUE(std::holds_alternative<StoreOk>(real_entry()->write_password(text)));
    auto loaded = load_credentials(system_credential_store(), cache);
    ASSERT_TRUE(loaded.ok());
    EXPECT_TRUE(loaded.value() == expected);
    EXPECT_TRUE(cache.snapshot().credentials == expected);

    // The cache answers from now on; the keyring is no longer read.
    ASSERT_TRUE(std::holds_alternative<StoreOk>(real_entry()->delete_password()));
    // With the entry deleted, a read of the keyring would give no pair, so the pair returned here
    // can only come from the cache.
    auto again = load_credentials(system_credential_store(), cache);
    ASSERT_TRUE(again.ok());
    EXPECT_TRUE(again.value() == expected);
  }
}

TEST_F(StoredCredentialsTest, ClearEmptiesCacheAndKeyringAndSucceedsWhenNothingIsStored) {
  ASSERT_TRUE(std::holds_alternative<StoreOk>(real_entry()->write_password(R"(["tok","sec"])")));
  // Fills the cache, so that the clear below has both a cached and a stored pair to remove.
  ASSERT_TRUE(load().ok());
  ASSERT_TRUE(cache_.snapshot().credentials.has_value());

  EXPECT_TRUE(clear_credentials(system_credential_store(), cache_).ok());
  EXPECT_FALSE(cache_.snapshot().credentials.has_value());
  EXPECT_TRUE(std::holds_alternative<StoreNoEntry>(real_entry()->read_password()));
  auto loaded = load();
  ASSERT_TRUE(loaded.ok());
  EXPECT_FALSE(loaded.value().has_value());

  // This delete finds no entry. Only a StoreFailure is turned into an error, so StoreNoEntry still
  // ends in success.
  EXPECT_TRUE(clear_credentials(system_credential_store(), cache_).ok());
}

// A store whose single entry can be told to fail, and whose reads can be
// held up after the text was taken.
class FakeStore final : public CredentialStore {
 public:
  // While one of these three is set, the matching call returns it and leaves the text untouched.
  std::optional<StoreFailure> open_failure;
  std::optional<StoreFailure> read_failure;
  std::optional<StoreFailure> delete_failure;
  // Runs inside read_password, after the text was copied and before it is returned. The default
  // does nothing, so the call needs no check for an empty function.
  std::function<void()> after_read = [] {};

  explicit FakeStore(std::optional<std::string> text) : text_(std::move(text)) {}

  StoreOpen open_entry(std::string_view service, std::string_view account) override {
    EXPECT_EQ(service, "app.tovik.desktop");
    EXPECT_EQ(account, "switchbot-credentials");
    if (open_failure) return *open_failure;
    // Entries hold no text of their own, so a delete through one is seen by the next. Each refers
    // back to the store, which must outlive it.
    return std::make_unique<Entry>(*this);
  }

  std::optional<std::string> text() {
    std::lock_guard lock(mutex_);
    return text_;
  }

 private:
  class Entry final : public CredentialEntry {
   public:
    explicit Entry(FakeStore& store) : store_(store) {}
    StoreRead read_password() override {
      if (store_.read_failure) return *store_.read_failure;
      // text() releases the mutex before after_read runs. Were it still held, a clear made while
      // the hook waits would block in delete_password, and neither thread could go on.
      auto text = store_.text();
      store_.after_read();
      // Decided by the copy, so a delete during after_read does not change what this read returns.
      if (!text) return StoreNoEntry{};
      return *text;
    }
    StoreDelete delete_password() override {
      if (store_.delete_failure) return *store_.delete_failure;
      std::lock_guard lock(store_.mutex_);
      if (!store_.text_) return StoreNoEntry{};
      store_.text_.reset();
      return StoreOk{};
    }

   protected:
    StoreWrite write_checked_password(std::string_view text) override {
      std::lock_guard lock(store_.mutex_);
      store_.text_ = std::string(text);
      return StoreOk{};
    }

   private:
    FakeStore& store_;
  };

  // Guards text_ alone. The failures and after_read are read without it, so set them before
  // another thread uses the store.
  std::mutex mutex_;
  std::optional<std::string> text_;
};

void expect_keychain(const CommandError& error, std::string_view description) {
  EXPECT_EQ(error.kind, "keychain");
  EXPECT_FALSE(error.code.has_value());
  EXPECT_EQ(error.message, description);
}

TEST(StoredCredentialsFakeStoreTest, StoreFailuresAreKeychainErrorsAndLeaveCacheEmpty) {
  // Both kinds must give the same sort of error, because keychain_error passes on the description
  // and drops the store's own kind.
  const StoreFailure failures[] = {
      {StoreFailure::Kind::system, "the store is locked"},
      {StoreFailure::Kind::undecodable, "odd-length blob"},
  };
  for (const auto& failure : failures) {
    SCOPED_TRACE(failure.description);
    // Shared by both stores below: if the failed open had left a pair in it, the second load would
    // return that pair and never reach the failing read.
    CredentialCache cache;
    FakeStore opening(R"(["tok","sec"])");
    opening.open_failure = failure;
    auto loaded = load_credentials(opening, cache);
    ASSERT_FALSE(loaded.ok());
    expect_keychain(loaded.error(), failure.description);

    FakeStore reading(R"(["tok","sec"])");
    reading.read_failure = failure;
    loaded = load_credentials(reading, cache);
    ASSERT_FALSE(loaded.ok()) << "a failed read is not the same as nothing stored";
    expect_keychain(loaded.error(), failure.description);
    EXPECT_FALSE(cache.snapshot().credentials.has_value());
  }
}

TEST(StoredCredentialsFakeStoreTest, FailedClearEmptiesCacheAndNextLoadFindsOldPair) {
  const Credentials stored{"tok", "sec"};
  for (bool open_fails : {false, true}) {
    SCOPED_TRACE(open_fails ? "opening fails" : "deleting fails");
    FakeStore store(R"(["tok","sec"])");
    CredentialCache cache;
    // Puts the pair into the cache first; otherwise finding it empty after the failed clear would
    // prove nothing.
    ASSERT_TRUE(load_credentials(store, cache).ok());

    (open_fails ? store.open_failure : store.delete_failure) =
        StoreFailure{StoreFailure::Kind::system, "denied"};
    auto cleared = clear_credentials(store, cache);
    ASSERT_FALSE(cleared.ok());
    expect_keychain(cleared.error(), "denied");
    EXPECT_FALSE(cache.snapshot().credentials.has_value());

    // A delete failure can stay set, because a load only opens and reads.
    store.open_failure.reset();
    auto loaded = load_credentials(store, cache);
    ASSERT_TRUE(loaded.ok());
    EXPECT_TRUE(loaded.value() == stored);
  }
}

// A load that read the store just before a clear must not put the cleared
// pair back into the cache when it finishes.
TEST(StoredCredentialsFakeStoreTest, LoadOvertakenByClearDoesNotRefillCache) {
  FakeStore store(R"(["tok","sec"])");
  CredentialCache cache;
  // The two promises fix the order: the load copies the text and signals read_done, the clear
  // runs, then cleared lets the load finish. The load's snapshot has generation 0 and the clear
  // raises it to 1, so fill_unless_changed drops the pair.
  std::promise<void> read_done;
  std::promise<void> cleared;
  // The last load of this test calls the hook again, but a promise can be set only once and gives
  // its future only once, so later reads must skip the exchange.
  std::once_flag first_read;
  store.after_read = [&] {
    std::call_once(first_read, [&] {
      read_done.set_value();
      cleared.get_future().wait();
    });
  };

  // Needs a thread of its own: a deferred load would not start before get(), and the wait below
  // would never end.
  auto load = std::async(std::launch::async, [&] { return load_credentials(store, cache); });
  read_done.get_future().wait();
  ASSERT_TRUE(clear_credentials(store, cache).ok());
  cleared.set_value();

  auto loaded = load.get();
  ASSERT_TRUE(loaded.ok());
  EXPECT_TRUE(loaded.value().has_value()) << "the load reports what it read";
  EXPECT_FALSE(cache.snapshot().credentials.has_value()) << "the clear must stand";
  // Reads the store again, since the cache is empty, and so shows that the pair is gone from there
  // too.
  auto next = load_credentials(store, cache);
  ASSERT_TRUE(next.ok());
  EXPECT_FALSE(next.value().has_value());
}

}  // namespace
}  // namespace tovik
