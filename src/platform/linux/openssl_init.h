// OpenSSL initialised without its exit handler. Its handler frees the
// library's tables at exit, while a request's thread or the HTTPS client's
// I/O thread may still be using them: a crash, or a failed HMAC, on the way
// out. Every Linux backend that uses OpenSSL, directly or through libcurl,
// calls this before its first use.
#pragma once

namespace tovik {

void init_openssl_without_exit_handler();

}  // namespace tovik
