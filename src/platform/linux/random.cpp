#include "platform/random.h"

#include <sys/random.h>

#include <cerrno>

#include "platform/fatal.h"

namespace tovik {

void random_bytes(std::span<std::byte> out) {
  std::size_t filled = 0;
  while (filled < out.size()) {
    ssize_t got = getrandom(out.data() + filled, out.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      fatal("random source failed");
    }
    filled += static_cast<std::size_t>(got);
  }
}

}  // namespace tovik
