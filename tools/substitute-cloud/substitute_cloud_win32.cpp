// The fixture on Windows, under Wine: the server was started beside the test
// program by with-substitute-cloud.sh, which hands over its greeting in
// TOVIK_SUBSTITUTE_CLOUD. Its test authority goes into the current user's
// root store of the test's own Wine prefix, so that WinHTTP trusts it as it
// trusts the public authorities; the control API is reached with WinHTTP.
#include <windows.h>

#include <wincrypt.h>
#include <winhttp.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "substitute_cloud.h"

namespace tovik {
namespace {

void trust_authority(const std::string& pem_file) {
  // Wine maps the Linux file system to drive Z:.
  std::ifstream in("Z:" + pem_file, std::ios::binary);
  std::stringstream pem;
  pem << in.rdbuf();
  const std::string text = pem.str();
  if (text.empty()) throw std::runtime_error("cannot read the test authority " + pem_file);
  DWORD size = 0;
  if (!CryptStringToBinaryA(text.c_str(), static_cast<DWORD>(text.size()), CRYPT_STRING_BASE64HEADER, nullptr,
                            &size, nullptr, nullptr)) {
    throw std::runtime_error("the test authority is not PEM");
  }
  std::string der(size, '\0');
  CryptStringToBinaryA(text.c_str(), static_cast<DWORD>(text.size()), CRYPT_STRING_BASE64HEADER,
                       reinterpret_cast<BYTE*>(der.data()), &size, nullptr, nullptr);
  // Test programs running side by side in one prefix each add their own
  // authority, to a store that Wine keeps in the registry: one at a time.
  HANDLE turn = CreateMutexW(nullptr, FALSE, L"tovik-test-root-store");
  if (turn == nullptr || WaitForSingleObject(turn, 30000) != WAIT_OBJECT_0) {
    throw std::runtime_error("cannot take the root store's turn");
  }
  HCERTSTORE root = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"Root");
  const bool added = root != nullptr && CertAddEncodedCertificateToStore(
                                            root, X509_ASN_ENCODING, reinterpret_cast<BYTE*>(der.data()),
                                            size, CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
  if (root != nullptr) CertCloseStore(root, 0);
  ReleaseMutex(turn);
  CloseHandle(turn);
  if (!added) throw std::runtime_error("cannot trust the test authority");
}

struct Handle {
  HINTERNET value;
  explicit Handle(HINTERNET v) : value(v) {
    if (value == nullptr) throw std::runtime_error("WinHTTP failed: " + std::to_string(GetLastError()));
  }
  ~Handle() { WinHttpCloseHandle(value); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
};

}  // namespace

SubstituteCloud::SubstituteCloud() {
  const char* greeting = std::getenv("TOVIK_SUBSTITUTE_CLOUD");
  if (greeting == nullptr || *greeting == '\0') {
    throw std::runtime_error("no substitute cloud: run this test through with-substitute-cloud.sh");
  }
  take_greeting(greeting);
  trust_authority(ca_file_);
  ca_file_.clear();
}

SubstituteCloud::~SubstituteCloud() { stop(); }

// The script that started the server stops it.
void SubstituteCloud::stop() {}

nlohmann::json SubstituteCloud::control(const char* method, const char* route, const nlohmann::json& body) {
  const std::string sent = body.dump();
  const std::string route_text(route);
  const std::wstring wide_method(method, method + std::char_traits<char>::length(method));
  const std::wstring wide_route(route_text.begin(), route_text.end());
  Handle session(WinHttpOpen(L"tovik-test", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                             WINHTTP_NO_PROXY_BYPASS, 0));
  WinHttpSetTimeouts(session.value, 10000, 10000, 10000, 10000);
  Handle connection(
      WinHttpConnect(session.value, L"127.0.0.1", static_cast<INTERNET_PORT>(control_port_), 0));
  Handle request(WinHttpOpenRequest(connection.value, wide_method.c_str(), wide_route.c_str(), nullptr,
                                    WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, 0));
  std::string received;
  DWORD status = 0;
  DWORD size = sizeof status;
  bool ok =
      WinHttpSendRequest(request.value, WINHTTP_NO_ADDITIONAL_HEADERS, 0, const_cast<char*>(sent.data()),
                         static_cast<DWORD>(sent.size()), static_cast<DWORD>(sent.size()), 0) &&
      WinHttpReceiveResponse(request.value, nullptr) &&
      WinHttpQueryHeaders(request.value, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                          WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX);
  while (ok) {
    char buffer[8192];
    DWORD got = 0;
    ok = WinHttpReadData(request.value, buffer, sizeof buffer, &got);
    if (got == 0) break;
    received.append(buffer, got);
  }
  if (!ok || status != 200) {
    throw std::runtime_error(std::string("substitute cloud control ") + method + " " + route +
                             " failed: " + (ok ? received : "error " + std::to_string(GetLastError())));
  }
  return nlohmann::json::parse(received);
}

}  // namespace tovik
