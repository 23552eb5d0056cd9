/*
 * Gives tests a back buffer in a known state, a separate bitmap to draw the expected picture on,
 * and the means to compare the two. A test usually calls FreshBuffer, draws through the library
 * and on a ReferenceDC of the same size, then asks BufferMatches, which reads both through Pixels
 * and hands them to SamePixels. Access to GraphState.BufferDC goes through a BufferGuard, since
 * the buffer is shared with the window thread. RunProcess stands apart: it starts a child process,
 * waits a bounded time and reports how it ended.
 */
#include "TestSupport.h"

#include <cstring>

namespace graphtest {

namespace {

void Fill(HDC dc, int width, int height, COLORREF colour) {
    const HBRUSH brush = CreateSolidBrush(colour);
    const RECT all{0, 0, width, height};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
}

// Skips both failure values: CreateFileA reports failure as INVALID_HANDLE_VALUE, while an unused
// Handle holds null.
struct Handle {
    HANDLE h = nullptr;
    ~Handle() {
        if (h && h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
    }
};

} // namespace

void FreshBuffer(int width, int height, COLORREF colour) {
    ASSERT_NE(GraphState.WindowHandle, nullptr) << "the library has no window";
    // SendMessageA returns only after the window procedure has handled the size message, so the
    // lock is taken afterwards, not held across the call.
    SendMessageA(GraphState.WindowHandle, WM_SIZE, 0, MAKELPARAM(width, height));
    BufferGuard guard;
    ASSERT_NE(GraphState.BufferDC, nullptr);
    // Fill without touching the buffer's pen or brush, which must stay defaults.
    const HBRUSH brush = CreateSolidBrush(colour);
    const RECT all{0, 0, width, height};
    FillRect(GraphState.BufferDC, &all, brush);
    DeleteObject(brush);
}

ReferenceDC::ReferenceDC(int width, int height, COLORREF colour) {
    // The canvas's format: a top-down 32-bit DIB section.
    dc_ = CreateCompatibleDC(nullptr);
    // The negative height makes row 0 the top row.
    const BITMAPINFO info = DibInfo(width, -height);
    void* bits = nullptr;
    // SelectObject returns the bitmap the new context came with; it is kept so that the destructor
    // can select the DIB section out again before deleting it.
    placeholder_ =
        SelectObject(dc_, CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    Fill(dc_, width, height, colour);
}

// Also deletes whatever pen, brush and font are still selected, so a test may leave its own
// objects in the context but must not delete them afterwards. Stock objects take their place
// first, because GDI does not delete a selected pen or brush.
ReferenceDC::~ReferenceDC() {
    const HGDIOBJ bitmap = SelectObject(dc_, placeholder_);
    DeleteObject(SelectObject(dc_, GetStockObject(BLACK_PEN)));
    DeleteObject(SelectObject(dc_, GetStockObject(WHITE_BRUSH)));
    DeleteObject(SelectObject(dc_, GetStockObject(SYSTEM_FONT)));
    DeleteDC(dc_);
    DeleteObject(bitmap);
}

std::vector<std::uint32_t> Pixels(HDC dc) {
    const HGDIOBJ bitmap = GetCurrentObject(dc, OBJ_BITMAP);
    BITMAP size{};
    GetObjectA(bitmap, sizeof(size), &size);
    BITMAPINFO info = DibInfo(size.bmWidth, -size.bmHeight);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size.bmWidth) *
                                      static_cast<std::size_t>(size.bmHeight));
    // GetDIBits must not be given a bitmap selected into a device context:
    // a placeholder stands in for it during the read.
    const HBITMAP placeholder = CreateBitmap(1, 1, 1, 1, nullptr);
    // The context has the wrong bitmap until the second SelectObject, so nothing else may draw on
    // it meanwhile; BufferPixels holds the lock throughout.
    SelectObject(dc, placeholder);
    GetDIBits(dc, static_cast<HBITMAP>(bitmap), 0, static_cast<UINT>(size.bmHeight), pixels.data(),
              &info, DIB_RGB_COLORS);
    SelectObject(dc, bitmap);
    DeleteObject(placeholder);
    // Clears the unused top byte, which GDI drawing need not keep consistent: 0xFF123456 and
    // 0x00123456 both become 0x123456.
    for (std::uint32_t& p : pixels)
        p &= 0xFFFFFF;
    return pixels;
}

std::vector<std::uint32_t> BufferPixels() {
    BufferGuard guard;
    // An empty result fails BufferMatches as a size difference.
    if (!GraphState.BufferDC)
        return {};
    return Pixels(GraphState.BufferDC);
}

COLORREF BufferPixel(int x, int y) {
    BufferGuard guard;
    // COLORREF keeps red in the low byte, so pure red is 0x0000FF here but 0xFF0000 in Pixels.
    return GraphState.BufferDC ? GetPixel(GraphState.BufferDC, x, y) : CLR_INVALID;
}

SIZE BufferSize() {
    BufferGuard guard;
    BITMAP size{};
    if (GraphState.BufferDC)
        GetObjectA(GetCurrentObject(GraphState.BufferDC, OBJ_BITMAP), sizeof(size), &size);
    return SIZE{size.bmWidth, size.bmHeight};
}

::testing::AssertionResult SamePixels(const std::vector<std::uint32_t>& actual,
                                      const std::vector<std::uint32_t>& expected,
                                      std::size_t width) {
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure()
               << "sizes differ: " << actual.size() << " vs " << expected.size() << " pixels";
    std::size_t differing = 0, first = 0;
    for (std::size_t i = 0; i < actual.size(); ++i) {
        // The counter is tested before it is incremented, so only the first difference sets the
        // index. At width 640, index 1290 is reported as (10, 2).
        if (actual[i] != expected[i] && differing++ == 0)
            first = i;
    }
    if (differing == 0)
        return ::testing::AssertionSuccess();
    char text[160];
    std::snprintf(text, sizeof text, "%zu pixels differ; first at (%zu, %zu): 0x%06X vs 0x%06X",
                  differing, first % width, first / width, actual[first], expected[first]);
    return ::testing::AssertionFailure() << text;
}

::testing::AssertionResult BufferMatches(HDC reference) {
    BITMAP size{};
    GetObjectA(GetCurrentObject(reference, OBJ_BITMAP), sizeof(size), &size);
    return SamePixels(BufferPixels(), Pixels(reference), static_cast<std::size_t>(size.bmWidth));
}

std::string BesideExecutable(const std::string& name) {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string result(path, length);
    // Keeps the last separator. With none found, npos + 1 wraps to 0 and the whole path is erased,
    // leaving just the name.
    result.erase(result.find_last_of("\\/") + 1);
    return result + name;
}

ProcessResult RunProcess(const std::string& commandLine, DWORD timeoutMs,
                         const std::string& stdinFile) {
    ProcessResult result;
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    Handle input;
    if (!stdinFile.empty()) {
        // The child can use the file only if its handle is inheritable and CreateProcessA is told
        // to inherit handles.
        SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
        input.h = CreateFileA(stdinFile.c_str(), GENERIC_READ, FILE_SHARE_READ, &inherit,
                              OPEN_EXISTING, 0, nullptr);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = input.h;
        // STARTF_USESTDHANDLES replaces all three standard handles, so output and error are passed
        // on as well.
        startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    }
    PROCESS_INFORMATION process{};
    std::string mutableLine = commandLine;
    // On failure exitCode is still 0, so callers must check started first.
    if (!CreateProcessA(nullptr, mutableLine.data(), nullptr, nullptr, !stdinFile.empty(), 0,
                        nullptr, nullptr, &startup, &process))
        return result;
    Handle processHandle{process.hProcess};
    Handle threadHandle{process.hThread};
    result.started = true;
    if (WaitForSingleObject(process.hProcess, timeoutMs) == WAIT_TIMEOUT) {
        result.timedOut = true;
        TerminateProcess(process.hProcess, 99);
        // TerminateProcess does not wait for the process to end; without this wait the exit code
        // could still read as STILL_ACTIVE instead of 99.
        WaitForSingleObject(process.hProcess, 5000);
    }
    GetExitCodeProcess(process.hProcess, &result.exitCode);
    return result;
}

} // namespace graphtest
