// What a request pays to get its credentials: load_credentials with the
// process-wide cache filled, next to a bare copy of a pair under a mutex (the
// floor), and next to a load that misses the cache and reads and parses the
// keyring item. Measured side by side in one run against a GNOME Keyring of
// the benchmark's own. Prints the medians and the ratios (target: a cached
// load within 3 times the bare copy).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <vector>

#include "credentials/credential_entry.h"
#include "credentials/stored_credentials.h"
#include "credentials/stored_text.h"
#include "desktop-fixture/test_desktop.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int rounds = 2000;
constexpr int keyring_rounds = 200;

double median_ns(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  const std::size_t mid = samples.size() / 2;
  return samples.size() % 2 ? samples[mid] : (samples[mid - 1] + samples[mid]) / 2;
}

template <class Work>
std::vector<double> time_each(int count, Work&& work) {
  std::vector<double> samples;
  samples.reserve(count);
  for (int i = 0; i < count; ++i) {
    const auto start = Clock::now();
    if (!work()) {
      std::fprintf(stderr, "round %d failed\n", i);
      std::exit(1);
    }
    samples.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count());
  }
  return samples;
}

}  // namespace

int main() {
  using namespace tovik;
  // Token and secret of realistic length (SwitchBot's are 96 and 32 characters).
  const Credentials pair{std::string(96, 't'), std::string(32, 's')};
  testing::TestDesktop desktop({.display = false, .keyring = true});
  if (!desktop.ok()) {
    std::fprintf(stderr, "no keyring of its own: %s\n", desktop.failure().c_str());
    return 1;
  }
  auto entry = credential_entry(system_credential_store(), credential_account);
  if (!entry || !std::holds_alternative<StoreOk>(entry.value()->write_password(stored_text(pair)))) {
    std::fprintf(stderr, "could not write the keyring item\n");
    return 1;
  }

  std::mutex floor_mutex;
  const std::optional<Credentials> floor_value = pair;
  CredentialCache warm;
  if (!load_credentials(system_credential_store(), warm).ok()) return 1;

  const auto copy = time_each(rounds, [&] {
    std::lock_guard lock(floor_mutex);
    std::optional<Credentials> out = floor_value;
    return out.has_value();
  });
  const auto cached = time_each(rounds, [&] {
    auto loaded = load_credentials(system_credential_store(), warm);
    return loaded.ok() && loaded.value().has_value();
  });
  const auto uncached = time_each(keyring_rounds, [&] {
    CredentialCache cold;
    auto loaded = load_credentials(system_credential_store(), cold);
    return loaded.ok() && loaded.value().has_value();
  });
  (void)entry.value()->delete_password();

  const double floor_ns = median_ns(copy);
  const double cached_ns = median_ns(cached);
  const double uncached_ns = median_ns(uncached);
  std::printf("median bare copy of a pair under a mutex: %10.0f ns\n", floor_ns);
  std::printf(
      "median load, cache filled:                %10.0f ns (ratio to the copy %.2f; target at most 3)\n",
      cached_ns, cached_ns / floor_ns);
  std::printf("median load, cache empty (keyring read):  %10.0f ns (ratio to the cached load %.0f)\n",
              uncached_ns, uncached_ns / cached_ns);
  return cached_ns / floor_ns <= 3 ? 0 : 1;
}
