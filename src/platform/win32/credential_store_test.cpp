// Against the Credential Manager of the Wine prefix the test runs in. Each
// test uses an account of its own and never touches the program's own
// credential, except through the credential module at the end.
#include "platform/credential_store.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <wincred.h>

#include <memory>
#include <string>

#include "credentials/credential_entry.h"
#include "credentials/stored_credentials.h"
#include "desktop-fixture/test_keyring.h"

namespace tovik {
namespace {

// Evaluated while the program starts, before gtest runs a test that opens the store.
const bool keyring_of_its_own = testing::use_test_keyring();

// Gives each test a credential named after the test itself. The store is used through entry_,
// while read_raw and write_raw_blob go straight to the Credential Manager, so a mistake made alike
// in the store's reading and writing still shows. The credential is deleted before and after each
// test.
class CredentialManager : public ::testing::Test {
 protected:
  void SetUp() override {
    account_ =
        std::string("facility-test-") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Has to equal the name open_entry builds, account, dot, service, or the raw helpers look at
    // another credential. Copying char by char into wide characters works because test names are
    // ASCII.
    target_ = std::wstring(account_.begin(), account_.end()) + L".app.tovik.desktop";
    auto opened = system_credential_store().open_entry("app.tovik.desktop", account_);
    // A failure here leaves entry_ null and skips the test body, but TearDown still runs, hence
    // its null check.
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<CredentialEntry>>(opened));
    entry_ = std::move(std::get<std::unique_ptr<CredentialEntry>>(opened));
    (void)entry_->delete_password();
  }
  void TearDown() override {
    if (entry_) (void)entry_->delete_password();
  }

  // The credential as any other program reads it.
  std::unique_ptr<CREDENTIALW, decltype(&CredFree)> read_raw() const {
    CREDENTIALW* found = nullptr;
    // On failure the pointer is null, and unique_ptr does not call CredFree for null.
    if (!CredReadW(target_.c_str(), CRED_TYPE_GENERIC, 0, &found)) found = nullptr;
    return {found, &CredFree};
  }

  // Stores the bytes as given, without the store's UTF-16 encoding, so a test can plant a blob
  // that write_password would not produce. The const_cast is there because CREDENTIALW takes
  // non-const pointers.
  void write_raw_blob(const std::string& blob) {
    std::wstring user(account_.begin(), account_.end());
    CREDENTIALW credential{};
    credential.Type = CRED_TYPE_GENERIC;
    credential.TargetName = target_.data();
    credential.CredentialBlobSize = static_cast<DWORD>(blob.size());
    credential.CredentialBlob = reinterpret_cast<BYTE*>(const_cast<char*>(blob.data()));
    credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
    credential.UserName = user.data();
    ASSERT_TRUE(CredWriteW(&credential, 0)) << GetLastError();
  }

  std::string account_;
  std::wstring target_;
  std::unique_ptr<CredentialEntry> entry_;
};

TEST_F(CredentialManager, WritesExactlyTheFieldsOfAGenericCredential) {
  // The é is two UTF-8 bytes and the emoji four, so the text covers both a single code unit and a
  // surrogate pair.
  const std::string text = "{\"token\":\"t\xC3\xA9\",\"secret\":\"\xF0\x9F\x98\x80\"}";
  ASSERT_TRUE(std::holds_alternative<StoreOk>(entry_->write_password(text)));

  auto credential = read_raw();
  ASSERT_NE(credential, nullptr);
  EXPECT_EQ(std::wstring(credential->TargetName), target_);
  EXPECT_EQ(credential->Type, static_cast<DWORD>(CRED_TYPE_GENERIC));
  EXPECT_EQ(credential->Persist, static_cast<DWORD>(CRED_PERSIST_ENTERPRISE));
  EXPECT_EQ(std::wstring(credential->UserName), std::wstring(account_.begin(), account_.end()));
  EXPECT_EQ(credential->Flags, 0u);
  EXPECT_EQ(credential->AttributeCount, 0u);
  // No alias may come back as null or as an empty string; both count.
  EXPECT_TRUE(credential->TargetAlias == nullptr || credential->TargetAlias[0] == L'\0');
  // UTF-16 little-endian, no byte order mark, no closing NUL: "é" is one
  // code unit, the emoji two.
  const std::u16string expected = u"{\"token\":\"t\u00e9\",\"secret\":\"\U0001F600\"}";
  // 25 ASCII characters, one unit for é and two for the emoji make 28 units, so the blob is 56
  // bytes.
  ASSERT_EQ(credential->CredentialBlobSize, 2 * expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // Low byte first: é (U+00E9) is stored as E9 00, and the emoji's units D83D DE00 as 3D D8 00
    // DE.
    EXPECT_EQ(credential->CredentialBlob[2 * i], expected[i] & 0xFF) << i;
    EXPECT_EQ(credential->CredentialBlob[2 * i + 1], expected[i] >> 8) << i;
  }

  auto read = entry_->read_password();
  ASSERT_TRUE(std::holds_alternative<std::string>(read));
  EXPECT_TRUE(std::get<std::string>(read) == text);

  // Writing again replaces the one credential.
  ASSERT_TRUE(std::holds_alternative<StoreOk>(entry_->write_password("second")));
  read = entry_->read_password();
  ASSERT_TRUE(std::holds_alternative<std::string>(read));
  EXPECT_EQ(std::get<std::string>(read), "second");
}

TEST_F(CredentialManager, MissingEntryIsNoneForReadAndDelete) {
  EXPECT_TRUE(std::holds_alternative<StoreNoEntry>(entry_->read_password()));
  EXPECT_TRUE(std::holds_alternative<StoreNoEntry>(entry_->delete_password()));
  ASSERT_TRUE(std::holds_alternative<StoreOk>(entry_->write_password("x")));
  EXPECT_TRUE(std::holds_alternative<StoreOk>(entry_->delete_password()));
  // Asks the Credential Manager itself, so the deletion is seen from outside the store and not
  // just reported by it.
  EXPECT_EQ(read_raw(), nullptr);
}

TEST_F(CredentialManager, BlobsThatAreNoUtf16TextFailOfTheirOwnKind) {
  // "abc" fails on its length, 3 % 2 = 1, before any decoding. The second blob is even and reads
  // as the unit D800, a high surrogate without its partner, so it fails in from_wide. Its length
  // is given because the string starts with a NUL.
  for (const std::string& blob :
       {std::string("abc"), std::string("\x00\xD8", 2)}) {  // odd length; lone surrogate
    write_raw_blob(blob);
    auto read = entry_->read_password();
    ASSERT_TRUE(std::holds_alternative<StoreFailure>(read));
    EXPECT_EQ(std::get<StoreFailure>(read).kind, StoreFailure::Kind::undecodable);
  }
}

TEST_F(CredentialManager, TextOverTheBlobLimitIsRefusedAndTheOldOneKept) {
  // Each ASCII character takes two bytes in the blob: 1280 make 2560, the most Windows accepts for
  // a generic credential, and 1281 make 2562.
  ASSERT_TRUE(std::holds_alternative<StoreOk>(entry_->write_password(std::string(1280, 'a'))));
  auto refused = entry_->write_password(std::string(1281, 'b'));
  ASSERT_TRUE(std::holds_alternative<StoreFailure>(refused));
  // A kind of its own tells the limit apart from the system kind that a failing CredWriteW gives.
  EXPECT_EQ(std::get<StoreFailure>(refused).kind, StoreFailure::Kind::too_long);
  // The refused write must leave the earlier credential whole, neither removed nor cut short.
  auto read = entry_->read_password();
  ASSERT_TRUE(std::holds_alternative<std::string>(read));
  EXPECT_EQ(std::get<std::string>(read), std::string(1280, 'a'));
}

// The program's own credential through the credential module: an odd-length
// blob is a "keychain" failure, not "nothing stored".
TEST(ProgramCredential, OddLengthBlobFailsTheLoadWithKindKeychain) {
  // The target is again account, dot, service, and must be the one load_credentials opens, or the
  // load would find nothing instead of failing.
  const std::wstring target = L"switchbot-credentials.app.tovik.desktop";
  CREDENTIALW credential{};
  credential.Type = CRED_TYPE_GENERIC;
  credential.TargetName = const_cast<wchar_t*>(target.c_str());
  BYTE blob[3] = {'{', 0, '}'};
  credential.CredentialBlobSize = sizeof blob;
  credential.CredentialBlob = blob;
  credential.Persist = CRED_PERSIST_ENTERPRISE;
  ASSERT_TRUE(CredWriteW(&credential, 0)) << GetLastError();

  // One cache serves both loads. The second must see that the credential is gone, so the failed
  // first load must not have left an answer in it.
  CredentialCache cache;
  Result<std::optional<Credentials>> loaded = load_credentials(system_credential_store(), cache);
  ASSERT_FALSE(loaded.ok());
  EXPECT_EQ(loaded.error().kind, "keychain");
  EXPECT_EQ(loaded.error().code, std::nullopt);

  // Deleting directly both sets up the second load and clears the planted credential away.
  ASSERT_TRUE(CredDeleteW(target.c_str(), CRED_TYPE_GENERIC, 0));
  loaded = load_credentials(system_credential_store(), cache);
  ASSERT_TRUE(loaded.ok());
  EXPECT_FALSE(loaded.value().has_value());
}

}  // namespace
}  // namespace tovik
