// The process-wide copy of the stored credentials, so that requests read the
// credential store at most once. The mutex is held only while a pair is copied
// in or out, never across a store call or a request.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>

#include "core/credentials.h"

namespace tovik {

class CredentialCache {
 public:
  struct Snapshot {
    std::optional<Credentials> credentials;
    // Changes with every save and clear.
    uint64_t generation = 0;
  };

  Snapshot snapshot() const;

  // For save and clear: the cache now holds `credentials`.
  void replace(std::optional<Credentials> credentials);

  // For a load that read the store after taking `seen`: stores what it read,
  // unless a save or clear has changed the cache since. The store read may be
  // older than that save or clear, and must not bring back what it replaced.
  void fill_unless_changed(std::optional<Credentials> credentials, const Snapshot& seen);

 private:
  mutable std::mutex mutex_;
  std::optional<Credentials> credentials_;
  uint64_t generation_ = 0;
};

// The one cache of the process; empty at start-up.
CredentialCache& credential_cache();

}  // namespace tovik
