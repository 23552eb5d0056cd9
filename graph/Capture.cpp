// Capture: the C runtime's standard streams in the window.
//
// File descriptors 1 and 2 are moved onto one pipe, 0 onto another. A thread
// of the library's own, started here and only here, draws what comes out of
// the first on the canvas as PrintText draws it, and edits the line typed in
// the window that goes into the second. The C++ streams write and read
// through stdout and stdin, so they need nothing of their own.
//
// The thread never blocks on a pipe: it peeks, reads what is there and
// otherwise sleeps a millisecond on its stop event, so the event alone ends
// it, also while a child process holds the pipe open. A program's operations
// that depend on what was printed before them ask it to settle: the program
// flushes stdout and stderr, and the thread answers once it has found the
// pipe empty after the request, so every byte written before it is drawn.
#include "Capture.h"

#include "Console.h"
#include "ConsoleHook.h"
#include "Failure.h"
#include "Keyboard.h"
#include "LineInput.h"
#include "Window.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>

namespace graph::detail {

TCaptureState CaptureState;

namespace {

constexpr DWORD PipeBytes = 1 << 16;
// Output quiet this long is flushed from the thread, so that a prompt
// shows before the program waits; an incomplete UTF-8 sequence waits as long.
constexpr ULONGLONG QuietMs = 10;
constexpr DWORD StopWaitMs = 2000;
constexpr DWORD SettleWaitMs = 5000;
constexpr std::int32_t LineLimit = 4096;
constexpr DWORD StandardHandles[CapturedStreams] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE,
                                                    STD_ERROR_HANDLE};

LONG Load(volatile LONG& value) {
    return InterlockedCompareExchange(&value, 0, 0);
}

// Output bytes on their way to the canvas; the thread's own.
class OutputDrawer {
  public:
    void Take(const char* bytes, std::size_t count) {
        if (pending_.empty())
            since_ = GetTickCount64();
        pending_.append(bytes, count);
        Draw(false);
    }
    // Draws an incomplete sequence that has waited long enough, byte by byte.
    void DrawLate() {
        if (!pending_.empty() && GetTickCount64() - since_ >= QuietMs)
            Draw(true);
    }

  private:
    void Draw(bool final) {
        std::size_t read = pending_.size();
        WithCanvas([&](HDC canvas) {
            const DecodedOutput decoded = DecodeOutput(pending_, final, AnsiTable());
            PrintUpright(canvas, decoded.Text, CanvasPlace());
            read = decoded.Read;
        });
        // Without a buffer, what arrives is dropped.
        pending_.erase(0, read);
        since_ = GetTickCount64();
        Refresh();
    }
    std::string pending_;
    ULONGLONG since_ = 0;
};

// stdout flushed on a short-lived thread of its own when it holds buffered
// bytes: a flush waits for stdout's lock, which a program inside one call
// writing more than the pipe holds keeps until the pipe is drained, so the
// thread that drains the pipe must never be the one that waits for it.
class QuietFlush {
  public:
    void Start() {
        if (Running() || !Buffered())
            return;
        thread_ = CreateThread(nullptr, 0, Flush, nullptr, 0, nullptr);
    }
    bool Running() {
        if (!thread_)
            return false;
        if (WaitForSingleObject(thread_, 0) != WAIT_OBJECT_0)
            return true;
        CloseHandle(thread_);
        thread_ = nullptr;
        return false;
    }

  private:
    // Read without the lock: a stale answer only moves the flush to the next quiet time.
    static bool Buffered() {
        const volatile FILE* out = stdout;
        return out->_base && out->_ptr != out->_base;
    }
    static DWORD WINAPI Flush(LPVOID) {
        fflush(stdout);
        return 0;
    }
    HANDLE thread_ = nullptr;
};

// The line typed in the window, echoed at the canvas's cursor as it comes,
// and handed to stdin on Enter; the thread's own.
class ConsoleLine {
  public:
    void Type(char32_t character) {
        LineEditor::Step step = editor_.Type(character);
        if (step == LineEditor::Step::Paste)
            step = editor_.Paste(ClipboardText()) ? LineEditor::Step::Changed
                                                  : LineEditor::Step::Unchanged;
        if (step == LineEditor::Step::Done) {
            Echo(false);
            if (echo_)
                echo_->Leave(true);
            else
                WithCanvas([](HDC canvas) { PrintUpright(canvas, u"\n", CanvasPlace()); });
            HandOn(ToUtf8(editor_.Text()) + u8"\n");
            Refresh();
            editor_ = LineEditor(LineLimit);
            echo_.reset();
            shown_ = 0;
        } else if (step == LineEditor::Step::Changed) {
            Echo(true);
        }
    }
    // Output arrived: the echo so far stays where it is, and typing goes on after the output.
    void Interrupt() {
        if (!echo_)
            return;
        Echo(false);
        echo_->Leave(false);
        echo_.reset();
        shown_ = editor_.Text().size();
    }

  private:
    void Echo(bool caret) {
        if (!echo_)
            echo_.emplace(CanvasPlace(), Refresh);
        const std::u32string_view text = editor_.Text();
        echo_->Draw(text.substr(std::min(shown_, text.size())), caret);
    }
    static void HandOn(const std::u8string& line) {
        const HANDLE pipe = CaptureState.InputWrite;
        DWORD written = 0;
        for (std::size_t done = 0; pipe && done < line.size(); done += written) {
            if (!WriteFile(pipe, line.data() + done, static_cast<DWORD>(line.size() - done),
                           &written, nullptr))
                return;
        }
    }
    LineEditor editor_{LineLimit};
    std::optional<CursorEcho> echo_;
    std::size_t shown_ = 0;
};

// Moves descriptor onto the pipe end handle (which it takes over) and keeps
// the duplicate that the runtime made from going to child processes.
bool MoveOnto(int descriptor, HANDLE end, int flags) {
    const int opened = _open_osfhandle(reinterpret_cast<intptr_t>(end), flags | _O_BINARY);
    if (opened < 0) {
        CloseHandle(end);
        return false;
    }
    const bool moved = _dup2(opened, descriptor) == 0;
    _close(opened);
    if (moved)
        SetHandleInformation(reinterpret_cast<HANDLE>(_get_osfhandle(descriptor)),
                             HANDLE_FLAG_INHERIT, 0);
    return moved;
}

// While the window is hidden or gone, a read of stdin gives end of file: the
// input pipe's write end is closed. A window shown again gets a new pipe.
void FollowWindow() {
    const bool shown = WindowShown();
    if (CaptureState.InputWrite && !shown) {
        CloseHandle(CaptureState.InputWrite);
        CaptureState.InputWrite = nullptr;
    } else if (!CaptureState.InputWrite && shown) {
        HANDLE read = nullptr;
        HANDLE write = nullptr;
        if (CreatePipe(&read, &write, nullptr, PipeBytes) && MoveOnto(0, read, _O_RDONLY))
            CaptureState.InputWrite = write;
        else if (write)
            CloseHandle(write);
    }
}

DWORD WINAPI CaptureThread(LPVOID) {
    static char bytes[PipeBytes];
    OutputDrawer output;
    ConsoleLine line;
    ULONGLONG lastOutput = GetTickCount64();
    ULONGLONG lastFlush = lastOutput;
    QuietFlush flush;
    // A flush still under way ends before the thread: it may be writing to the pipe.
    while (WaitForSingleObject(CaptureState.Stop, 0) != WAIT_OBJECT_0 || flush.Running()) {
        const LONG asked = Load(CaptureState.SettleAsked);
        DWORD waiting = 0;
        if (!PeekNamedPipe(CaptureState.OutputRead, nullptr, 0, nullptr, &waiting, nullptr))
            waiting = 0;
        if (waiting > 0) {
            DWORD got = 0;
            if (ReadFile(CaptureState.OutputRead, bytes, std::min<DWORD>(waiting, PipeBytes), &got,
                         nullptr) &&
                got > 0) {
                line.Interrupt();
                output.Take(bytes, got);
            }
            lastOutput = GetTickCount64();
            continue;
        }
        output.DrawLate();
        if (asked != Load(CaptureState.SettleAnswered)) {
            InterlockedExchange(&CaptureState.SettleAnswered, asked);
            SetEvent(CaptureState.Settled);
            continue;
        }
        const ULONGLONG now = GetTickCount64();
        if (now - lastOutput >= QuietMs && now - lastFlush >= QuietMs) {
            lastFlush = now;
            flush.Start();
            continue;
        }
        while (const std::optional<Stamped<char32_t>> typed = TakeCharacter())
            line.Type(typed->Item);
        FollowWindow();
        WaitForSingleObject(CaptureState.Stop, 1);
    }
    return 0;
}

void Settle() {
    if (GetCurrentThreadId() == CaptureState.ThreadId)
        return;
    fflush(stdout);
    fflush(stderr);
    const LONG asked = InterlockedIncrement(&CaptureState.SettleAsked);
    const HANDLE handles[] = {CaptureState.Settled, CaptureState.Thread};
    while (Load(CaptureState.SettleAnswered) - asked < 0) {
        if (WaitForMultipleObjects(2, handles, FALSE, SettleWaitMs) != WAIT_OBJECT_0)
            return;
    }
}

bool OwnsTyping() {
    return true;
}

void GiveBack() {
    for (int descriptor = 0; descriptor < CapturedStreams; ++descriptor) {
        const int saved = CaptureState.SavedDescriptors[descriptor];
        if (saved >= 0) {
            _dup2(saved, descriptor);
            _close(saved);
        } else {
            _close(descriptor);
        }
        SetStdHandle(StandardHandles[descriptor], CaptureState.SavedHandles[descriptor]);
    }
    setvbuf(stderr, nullptr, CaptureState.StderrWasUnbuffered ? _IONBF : _IOFBF,
            static_cast<std::size_t>(CaptureState.StderrBufferSize));
    clearerr(stdin);
}

void CloseHandles() {
    for (HANDLE* handle : {&CaptureState.Thread, &CaptureState.Stop, &CaptureState.Settled,
                           &CaptureState.OutputRead, &CaptureState.InputWrite}) {
        if (*handle)
            CloseHandle(*handle);
        *handle = nullptr;
    }
}

bool BeginCapture() {
    fflush(stdout);
    fflush(stderr);
    HANDLE outputWrite = nullptr;
    HANDLE inputRead = nullptr;
    CaptureState.Stop = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    CaptureState.Settled = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (!CaptureState.Stop || !CaptureState.Settled ||
        !CreatePipe(&CaptureState.OutputRead, &outputWrite, nullptr, PipeBytes)) {
        CloseHandles();
        return false;
    }
    if (!CreatePipe(&inputRead, &CaptureState.InputWrite, nullptr, PipeBytes)) {
        CloseHandle(outputWrite);
        CloseHandles();
        return false;
    }
    for (int descriptor = 0; descriptor < CapturedStreams; ++descriptor) {
        CaptureState.SavedDescriptors[descriptor] = _dup(descriptor);
        CaptureState.SavedHandles[descriptor] = GetStdHandle(StandardHandles[descriptor]);
    }
    CaptureState.StderrWasUnbuffered = (stderr->_flag & _IONBF) != 0;
    CaptureState.StderrBufferSize = stderr->_bufsiz > 0 ? stderr->_bufsiz : BUFSIZ;
    // Descriptor 2 shares 1's pipe: the two streams then arrive in the order written.
    const bool moved = MoveOnto(1, outputWrite, _O_WRONLY) && _dup2(1, 2) == 0 &&
                       MoveOnto(0, inputRead, _O_RDONLY);
    if (moved) {
        SetHandleInformation(reinterpret_cast<HANDLE>(_get_osfhandle(2)), HANDLE_FLAG_INHERIT, 0);
        CaptureState.Thread =
            CreateThread(nullptr, 0, CaptureThread, nullptr, 0, &CaptureState.ThreadId);
    }
    if (!CaptureState.Thread) {
        GiveBack();
        CloseHandles();
        return false;
    }
    // Unbuffered, stderr reaches the pipe with each call, as a console shows it.
    setvbuf(stderr, nullptr, _IONBF, 0);
    clearerr(stdin);
    CaptureState.Active = true;
    ConsoleSettleHook = Settle;
    ConsoleTypingHook = OwnsTyping;
    ConsoleStopHook = EndCapture;
    return true;
}

} // namespace

void EndCapture() {
    if (!CaptureState.Active)
        return;
    Settle();
    ConsoleSettleHook = nullptr;
    ConsoleTypingHook = nullptr;
    ConsoleStopHook = nullptr;
    SetEvent(CaptureState.Stop);
    const bool ended = WaitForSingleObject(CaptureState.Thread, StopWaitMs) == WAIT_OBJECT_0;
    GiveBack();
    if (ended)
        CloseHandles();
    CaptureState.Active = false;
    CaptureState.ThreadId = 0;
}

} // namespace graph::detail

using namespace graph::detail;

bool CaptureConsole(bool enable) {
    const FailureScope scope("CaptureConsole");
    SettleConsole();
    if (!enable) {
        if (CaptureState.Active) {
            EndCapture();
            return true;
        }
        return GraphOpen() || Fail(NoWindow);
    }
    if (!GraphOpen())
        return Fail(NoWindow);
    if (CaptureState.Active)
        return true;
    {
        // The table the thread decodes by is made here, before it runs.
        const BufferGuard guard;
        AnsiTable();
    }
    UseConsole();
    return BeginCapture() || Fail("the standard streams cannot be moved onto pipes");
}
