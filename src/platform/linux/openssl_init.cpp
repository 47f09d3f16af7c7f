#include "platform/linux/openssl_init.h"

#include <openssl/crypto.h>

#include "platform/fatal.h"

namespace tovik {

void init_openssl_without_exit_handler() {
  // The first initialisation decides whether the handler is registered;
  // later ones (libcurl's own) keep that choice.
  static const bool ready = OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr) == 1;
  if (!ready) fatal("OpenSSL cannot start");
}

}  // namespace tovik
