// A window thread that ends before it runs a line of its own: a TLS callback
// ends every thread but the first at its start. Start-up before main must give
// up on it instead of waiting for ever, and a start-up that meets such a thread
// says so. The exit code is 0 when every check held; a failed check is named
// on stderr.
#include "GraphState.h"
#include "WindowThread.h"

#include <winternl.h>

#include <cstdio>

using namespace graph::detail;

namespace {

int failures = 0;

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "check failed: %s\n", what);
        ++failures;
    }
}

// The loader's lock, from the process environment block (its field at 0xA0, or
// 0x110 in 64-bit processes), which no header names. GCC takes the segment
// read in NtCurrentTeb for an access to an empty array.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
CRITICAL_SECTION* LoaderLock() {
    const auto* environment =
        reinterpret_cast<const BYTE*>(NtCurrentTeb()->ProcessEnvironmentBlock);
    return *reinterpret_cast<CRITICAL_SECTION* const*>(environment +
                                                       (sizeof(void*) == 4 ? 0xA0 : 0x110));
}
#pragma GCC diagnostic pop

// The loader calls this holding its lock, and a thread that ends here would
// keep it: no thread could start or end after it, nor the process. The lock is
// given back first.
void NTAPI EndEveryNewThread(PVOID, DWORD reason, PVOID) {
    if (reason != DLL_THREAD_ATTACH)
        return;
    LeaveCriticalSection(LoaderLock());
    ExitThread(0);
}

} // namespace

// The loader calls the callbacks in the TLS directory's list, which the
// runtime gathers from these sections, on every new thread before its entry.
extern "C" __attribute__((section(".CRT$XLB"), used))
const PIMAGE_TLS_CALLBACK graphTestEndEveryNewThread = EndEveryNewThread;

int main() {
    Check(GraphState.ThreadHandle != nullptr, "the window thread was made");
    Check(WaitForSingleObject(GraphState.ThreadHandle, 0) == WAIT_OBJECT_0,
          "the window thread has ended before main");
    Check(GraphState.WindowHandle == nullptr && !GraphOpen() && GraphWidth() == 0,
          "there is no window");
    Check(!GraphStart(), "a start-up whose window thread ends before it runs is false");
    Check(!GraphOpen(), "there is still no window");
    return failures == 0 ? 0 : 1;
}
