// A process of its own for what a test process cannot show about itself: a
// start-up without a window, program end after the window was closed or with
// its thread stuck, and key records arriving in a real console. The mode is
// the first argument; the exit code is 0 when every check held, and a failed
// check is named on stderr.
#include "../support/RealInput.h"
#include "GraphState.h"
#include "WindowThread.h"

#include <cstdio>
#include <cstring>
#include <vector>

using namespace graph::detail;

namespace {

int failures = 0;

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "check failed: %s\n", what);
        ++failures;
    }
}

// Ends the process with a failure when the check in its scope does not
// return in time: once the window is gone, nothing from outside can end a
// read that waits, and a hang must fail the run instead of stalling it.
class Watchdog {
  public:
    Watchdog(const char* what, DWORD milliseconds)
        : what_(what), milliseconds_(milliseconds),
          done_(CreateEventA(nullptr, TRUE, FALSE, nullptr)),
          thread_(CreateThread(nullptr, 0, Run, this, 0, nullptr)) {}
    ~Watchdog() {
        SetEvent(done_);
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
        CloseHandle(done_);
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

  private:
    static DWORD WINAPI Run(LPVOID parameter) {
        const auto* self = static_cast<Watchdog*>(parameter);
        if (WaitForSingleObject(self->done_, self->milliseconds_) == WAIT_TIMEOUT) {
            std::fprintf(stderr, "check failed: %s (still waiting)\n", self->what_);
            std::fflush(stderr);
            TerminateProcess(GetCurrentProcess(), 3);
        }
        return 0;
    }
    const char* what_;
    DWORD milliseconds_;
    HANDLE done_;
    HANDLE thread_;
};

bool WaitForKeyReturnsWithin(DWORD milliseconds) {
    const Watchdog watchdog("WaitForKey returns at once", milliseconds);
    WaitForKey();
    return true;
}

// With no window, the reads return at once and say so.
void ReadsSayTheWindowIsGone() {
    Check(!GraphOpen(), "GraphOpen is false");
    const Watchdog watchdog("the reads return at once", 5000);
    Check(ReadKey().Code == 0, "ReadKey returns Code 0 at once");
    Check(ReadClick().Button == -1, "ReadClick returns Button -1 at once");
    Check(ReadChar() == 0, "ReadChar returns 0 at once");
    Check(ReadLine(0, 0, 10).empty(), "ReadLine returns an empty line at once");
    Check(!KeyPressed() && !MouseClicked() && !CharTyped(), "no press, click or character waits");
}

void DrawSomething() {
    SetPenColor(0x0000FF);
    SetBrushColor(0x00FF00);
    DrawLine(0, 0, 100, 100);
    DrawCircle(100, 100, 50);
    SelectFont("Arial", 20, 400, false, false, false, 0);
    WriteText(10, 10, "text");
    Refresh();
}

// Without a display no window can exist: every operation must be harmless,
// the queries must say so and the key wait must not block. The checks run in
// this order: drawing after the queries, CloseGraph and the stop last.
const struct {
    const char* what;
    bool (*holds)();
} noWindowChecks[] = {
    {"no window handle", [] { return GraphState.WindowHandle == nullptr; }},
    {"no back buffer", [] { return GraphState.BufferDC == nullptr; }},
    {"sizes are 0 without a window", [] { return GraphWidth() == 0 && GraphHeight() == 0; }},
    {"ShowGraph is false without a window", [] { return !ShowGraph(); }},
    {"SetFullScreen(true) is false without a window", [] { return !SetFullScreen(true); }},
    {"drawing and Refresh leave no back buffer",
     [] {
         DrawSomething();
         return GraphState.BufferDC == nullptr;
     }},
    {"WaitForKey returns at once without a window", [] { return WaitForKeyReturnsWithin(5000); }},
    {"CloseGraph is true without a window", [] { return CloseGraph(); }},
};

int NoWindow() {
    for (const auto& check : noWindowChecks)
        Check(check.holds(), check.what);
    ReadsSayTheWindowIsGone();
    GraphStop();
    return failures;
}

// The window closed from outside: the window thread ends while main runs on,
// and program end afterwards must still exit cleanly with 0.
int Closed() {
    Check(GraphState.WindowHandle != nullptr, "window at start");
    PostMessageA(GraphState.WindowHandle, WM_CLOSE, 0, 0);
    Check(WaitForSingleObject(GraphState.ThreadHandle, 5000) == WAIT_OBJECT_0,
          "window thread ends after WM_CLOSE");
    DrawSomething();
    Check(!ShowGraph(), "ShowGraph is false after close");
    ReadsSayTheWindowIsGone();
    return failures;
}

// The window thread stuck in a platform call when main returns: it waits for
// the buffer lock, which is taken here and never given back. Program end must
// give up on the thread after its bound instead of waiting for ever.
int Stuck() {
    InterlockedExchange(&GraphState.BufferLock, 1);
    // The paint takes the lock; a waiter leaves 2 behind.
    PostMessageA(GraphState.WindowHandle, WM_PAINT, 0, 0);
    const ULONGLONG start = GetTickCount64();
    while (GraphState.BufferLock != 2 && GetTickCount64() - start < 5000)
        Sleep(1);
    Check(GraphState.BufferLock == 2, "the window thread waits for the buffer lock");
    return failures;
}

struct ExpectedRecord {
    BOOL keyDown;
    WORD virtualKey;
    char character;
};

// Reads key records from the console input until count have come or the time is up.
std::vector<KEY_EVENT_RECORD> ReadKeyRecords(HANDLE input, std::size_t count, DWORD timeoutMs) {
    std::vector<KEY_EVENT_RECORD> keys;
    const DWORD deadline = GetTickCount() + timeoutMs;
    while (keys.size() < count && static_cast<LONG>(deadline - GetTickCount()) > 0) {
        DWORD available = 0;
        GetNumberOfConsoleInputEvents(input, &available);
        if (available == 0) {
            Sleep(20);
            continue;
        }
        INPUT_RECORD record{};
        DWORD read = 0;
        if (ReadConsoleInputA(input, &record, 1, &read) && read == 1 &&
            record.EventType == KEY_EVENT)
            keys.push_back(record.Event.KeyEvent);
    }
    return keys;
}

// Keys reach the window only once the platform has made it the focus, which
// can lag behind ShowGraph while the desktop starts up. Shift pressed and
// released until its records arrive proves it; its records are used up here.
bool KeysReachTheWindow(HANDLE input) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!ShowGraph())
            continue;
        graphtest::SendKey(VK_SHIFT, true);
        graphtest::SendKey(VK_SHIFT, false);
        if (ReadKeyRecords(input, 2, 2000).size() == 2)
            return true;
    }
    return false;
}

// Key records written into the console input, read back with the ordinary
// console calls. Shift is held for the second A, which must change the
// character but not the control key state.
int Console() {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (!GetConsoleMode(input, &mode)) {
        std::fprintf(stderr, "standard input is not a console\n");
        return 1;
    }
    FlushConsoleInputBuffer(input);
    if (!KeysReachTheWindow(input)) {
        std::fprintf(stderr, "no key reaches the shown window\n");
        return 1;
    }
    // A console program gets the key signal as well as the records.
    Check(WaitForKeyReturnsWithin(5000), "WaitForKey returns after a key in a console program");

    const WORD shift = VK_SHIFT;
    const struct {
        WORD key;
        bool down;
    } presses[] = {{'A', true}, {'A', false}, {shift, true},
                   {'A', true}, {'A', false}, {shift, false}};
    for (const auto& press : presses)
        graphtest::SendKey(press.key, press.down);

    const ExpectedRecord expected[] = {
        {-1, 'A', 'a'}, {0, 'A', 'a'}, {-1, VK_SHIFT, 0},
        {-1, 'A', 'A'}, {0, 'A', 'A'}, {0, VK_SHIFT, 0},
    };
    const std::size_t count = sizeof expected / sizeof expected[0];
    const std::vector<KEY_EVENT_RECORD> keys = ReadKeyRecords(input, count, 10000);
    Check(keys.size() == count, "one record per key press and release");

    const WORD scanA = static_cast<WORD>(MapVirtualKeyA('A', MAPVK_VK_TO_VSC));
    const WORD scanShift = static_cast<WORD>(MapVirtualKeyA(VK_SHIFT, MAPVK_VK_TO_VSC));
    for (std::size_t i = 0; i < keys.size() && i < count; ++i) {
        const KEY_EVENT_RECORD& key = keys[i];
        const ExpectedRecord& want = expected[i];
        std::fprintf(stderr,
                     "record %zu: down %ld repeat %u key %u scan 0x%X char %u state 0x%lX\n", i,
                     static_cast<long>(key.bKeyDown), key.wRepeatCount, key.wVirtualKeyCode,
                     key.wVirtualScanCode, static_cast<unsigned>(key.uChar.AsciiChar) & 0xFF,
                     key.dwControlKeyState);
        Check(key.bKeyDown == want.keyDown, "bKeyDown is -1 for a press, 0 for a release");
        Check(key.wRepeatCount == 1, "repeat count 1");
        Check(key.wVirtualKeyCode == want.virtualKey, "virtual key");
        Check(key.wVirtualScanCode == (want.virtualKey == 'A' ? scanA : scanShift),
              "scan code without the flag bits");
        Check(key.uChar.UnicodeChar == static_cast<WCHAR>(want.character),
              "character, 0 for a key without one");
        Check(key.dwControlKeyState == 0, "control key state 0");
    }

    // The same presses reach ReadKey; Shift is one of them.
    const GraphKey pressed[] = {{'A', 'a'}, {VK_SHIFT, 0}, {'A', 'A'}};
    for (const GraphKey& want : pressed) {
        Check(KeyPressed(), "a press waits for ReadKey in a console program");
        if (!KeyPressed())
            break;
        const GraphKey key = ReadKey();
        std::fprintf(stderr, "ReadKey: code %d char %d\n", static_cast<int>(key.Code),
                     static_cast<int>(key.Character));
        Check(key.Code == want.Code && key.Character == want.Character,
              "ReadKey gives the press with its character");
    }
    Check(!KeyPressed(), "releases are not presses");
    return failures;
}

} // namespace

int main(int argc, char** argv) {
    const char* mode = argc > 1 ? argv[1] : "";
    if (std::strcmp(mode, "nowindow") == 0)
        return NoWindow() == 0 ? 0 : 1;
    if (std::strcmp(mode, "closed") == 0)
        return Closed() == 0 ? 0 : 1;
    if (std::strcmp(mode, "console") == 0)
        return Console() == 0 ? 0 : 1;
    if (std::strcmp(mode, "stuck") == 0)
        return Stuck() == 0 ? 0 : 1;
    std::fprintf(stderr, "usage: %s nowindow|closed|console|stuck\n", argv[0]);
    return 2;
}
