/*
 * Keeps one optional pair and a generation counter under one mutex, so that a load can read the
 * store unlocked between its snapshot and its fill.
 */
#include "credentials/credential_cache.h"

#include <utility>

namespace tovik {

CredentialCache::Snapshot CredentialCache::snapshot() const {
  std::lock_guard lock(mutex_);
  return Snapshot{credentials_, generation_};
}

void CredentialCache::replace(std::optional<Credentials> credentials) {
  std::lock_guard lock(mutex_);
  credentials_ = std::move(credentials);
  ++generation_;
}

void CredentialCache::fill_unless_changed(std::optional<Credentials> credentials, const Snapshot& seen) {
  std::lock_guard lock(mutex_);
  if (generation_ != seen.generation) return;
  // The generation stays as it is, so two loads with equal snapshots may both fill.
  credentials_ = std::move(credentials);
}

CredentialCache& credential_cache() {
  static CredentialCache cache;
  return cache;
}

}  // namespace tovik
