// The credential store on the Windows Credential Manager: each entry is one
// generic credential of the current user, named "<account>.<service>", whose
// blob holds the text as UTF-16 code units, little-endian, without a byte
// order mark or a closing NUL.
#include "platform/credential_store.h"

#include <windows.h>

#include <wincred.h>

#include <memory>
#include <mutex>
#include <string>

#include "platform/win32/system_error.h"
#include "platform/win32/wide_text.h"

namespace tovik {
namespace {

// Wine keeps credentials in registry keys and does not keep a read or a
// write whole against a delete from another thread (seen: ERROR_KEY_DELETED,
// ERROR_FILE_NOT_FOUND), so the process makes its calls one at a time. They
// are rare: the credential cache answers nearly every load.
std::mutex& credential_manager_mutex() {
  static std::mutex mutex;
  return mutex;
}

struct CredFreer {
  void operator()(CREDENTIALW* credential) const { CredFree(credential); }
};

StoreFailure system_failure(std::string_view what, DWORD code) {
  return StoreFailure{StoreFailure::Kind::system, system_error_text(what, code)};
}

class CredentialManagerEntry final : public CredentialEntry {
 public:
  CredentialManagerEntry(std::wstring target, std::wstring user_name)
      : target_(std::move(target)), user_name_(std::move(user_name)) {}

  StoreRead read_password() override {
    CREDENTIALW* found = nullptr;
    std::unique_lock lock(credential_manager_mutex());
    if (!CredReadW(target_.c_str(), CRED_TYPE_GENERIC, 0, &found)) {
      const DWORD code = GetLastError();
      if (code == ERROR_NOT_FOUND) return StoreNoEntry{};
      return system_failure("Could not read from the Credential Manager", code);
    }
    lock.unlock();
    const std::unique_ptr<CREDENTIALW, CredFreer> credential(found);
    const DWORD size = credential->CredentialBlobSize;
    if (size % 2 != 0) {
      return StoreFailure{StoreFailure::Kind::undecodable,
                          "The stored credential has an odd number of bytes, so it is not UTF-16 text"};
    }
    std::wstring units(size / 2, L'\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
      const BYTE* pair = credential->CredentialBlob + 2 * i;
      units[i] = static_cast<wchar_t>(pair[0] | pair[1] << 8);
    }
    std::optional<std::string> text = from_wide(units);
    if (!text) {
      return StoreFailure{StoreFailure::Kind::undecodable, "The stored credential is not valid UTF-16 text"};
    }
    return *std::move(text);
  }

  StoreDelete delete_password() override {
    std::lock_guard lock(credential_manager_mutex());
    if (CredDeleteW(target_.c_str(), CRED_TYPE_GENERIC, 0)) return StoreOk{};
    const DWORD code = GetLastError();
    if (code == ERROR_NOT_FOUND) return StoreNoEntry{};
    return system_failure("Could not delete from the Credential Manager", code);
  }

 protected:
  StoreWrite write_checked_password(std::string_view text) override {
    const std::optional<std::wstring> units = to_wide(text);  // checked to be UTF-8 already
    std::string blob;
    blob.reserve(2 * units->size());
    for (wchar_t unit : *units) {
      blob.push_back(static_cast<char>(unit & 0xFF));
      blob.push_back(static_cast<char>(unit >> 8));
    }
    CREDENTIALW credential{};
    credential.Flags = 0;
    credential.Type = CRED_TYPE_GENERIC;
    credential.TargetName = target_.data();
    credential.CredentialBlobSize = static_cast<DWORD>(blob.size());
    credential.CredentialBlob = reinterpret_cast<BYTE*>(blob.data());
    credential.Persist = CRED_PERSIST_ENTERPRISE;
    credential.UserName = user_name_.data();
    std::lock_guard lock(credential_manager_mutex());
    if (!CredWriteW(&credential, 0)) {
      return system_failure("Could not write to the Credential Manager", GetLastError());
    }
    return StoreOk{};
  }

 private:
  std::wstring target_;
  std::wstring user_name_;
};

class CredentialManagerStore final : public CredentialStore {
 public:
  StoreOpen open_entry(std::string_view service, std::string_view account) override {
    std::optional<std::wstring> target = to_wide(std::string(account) + "." + std::string(service));
    std::optional<std::wstring> user_name = to_wide(account);
    if (!target || !user_name) {
      return StoreFailure{StoreFailure::Kind::system,
                          "The credential's service or account is not UTF-8 text"};
    }
    return std::make_unique<CredentialManagerEntry>(*std::move(target), *std::move(user_name));
  }
};

}  // namespace

CredentialStore& system_credential_store() {
  static CredentialManagerStore store;
  return store;
}

}  // namespace tovik
