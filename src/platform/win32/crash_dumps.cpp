// Windows writes no core files; a crashed program's memory leaves through
// Windows Error Reporting, whose reports may carry the process's heap, where
// the token and secret live. The flag keeps the heap out of them.
#include "platform/crash_dumps.h"

#include <windows.h>

#include "platform/fatal.h"

// From kernel32. mingw-w64's werapi.h, which declares it, does not compile
// on its own.
extern "C" HRESULT WINAPI WerSetFlags(DWORD flags);

namespace tovik {
namespace {

// WER_FAULT_REPORTING_FLAG_NOHEAP, which mingw-w64's headers lack.
constexpr DWORD wer_no_heap = 1;

}  // namespace

void keep_out_of_crash_dumps() {
  if (FAILED(WerSetFlags(wer_no_heap))) fatal("cannot keep Tovik out of crash dumps");
}

}  // namespace tovik
