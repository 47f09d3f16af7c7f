// ProcessPrng where the system has it (bcryptprimitives.dll, Windows 10 and
// later), else BCryptGenRandom with the system's preferred generator. It is
// looked up at run time: a program that imports it does not start where it
// is missing (Wine 8, say).
#include "platform/random.h"

#include <windows.h>

#include <bcrypt.h>

#include <algorithm>

#include "platform/fatal.h"

namespace tovik {
namespace {

using ProcessPrngFunction = BOOL(WINAPI*)(PBYTE data, SIZE_T size);

ProcessPrngFunction process_prng() {
  static const ProcessPrngFunction function = [] {
    HMODULE module = LoadLibraryExW(L"bcryptprimitives.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (module == nullptr) return ProcessPrngFunction{};
    return reinterpret_cast<ProcessPrngFunction>(
        reinterpret_cast<void (*)()>(GetProcAddress(module, "ProcessPrng")));
  }();
  return function;
}

}  // namespace

void random_bytes(std::span<std::byte> out) {
  auto* data = reinterpret_cast<PBYTE>(out.data());
  if (ProcessPrngFunction prng = process_prng()) {
    if (!prng(data, out.size())) fatal("random source failed");
    return;
  }
  for (std::size_t filled = 0; filled < out.size();) {
    const auto chunk = static_cast<ULONG>(std::min<std::size_t>(out.size() - filled, 1u << 30));
    if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, data + filled, chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
      fatal("random source failed");
    }
    filled += chunk;
  }
}

}  // namespace tovik
