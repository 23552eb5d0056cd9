// A program that gives its own meaning to the names the library once had in
// the global namespace, with the same parameters, so that each one would be
// a second definition beside a global of the library's. It must link against
// the installed package, and the library must still draw.
#include <Graph.h>

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

// Defines global variables, types and functions under names that would clash with globals of the
// library, then shows that both sides work in one process. main adds the five variables and the
// result of each function into one number, so a name that reached something else would shift the
// sum. After that it draws through the library and reads a pixel back. The values 1 to 5 add up to
// 15, which the return statement of main relies on.
int GraphState = 1;
int KeyboardState = 2;
int MouseState = 3;
int FrameState = 4;
int PixelState = 5;

// The name matters more than the member: a parameter's type is part of a C++ function's linker
// symbol, so NextFrame needs a FrameSchedule in the global namespace to have the intended
// signature.
struct FrameSchedule {
    int Ticks;
};
enum PictureFormat { Drawing };

int GraphStart() {
    return 1;
}
int GraphStop() {
    return 1;
}
DWORD WINAPI GraphThreadProc(LPVOID) {
    return 1;
}
// main calls this directly with a null window. It is not registered with a window class, so it
// handles no messages and needs no DefWindowProc.
LRESULT CALLBACK GraphWindowProc(HWND, UINT, WPARAM, LPARAM) {
    return 1;
}
int PlaceWindow(const RECT&, std::int32_t, std::int32_t) {
    return 1;
}
int WindowPlacement(const RECT&, std::int32_t, std::int32_t) {
    return 1;
}
int RebuildBuffer(HWND, LPARAM) {
    return 1;
}
int ReleaseBuffer() {
    return 1;
}
int PaintBuffer(HWND) {
    return 1;
}
int WaitForBufferLock() {
    return 1;
}
int WakeBufferLockWaiter() {
    return 1;
}
int MakeKeyRecord(UINT, WPARAM, LPARAM) {
    return 1;
}
int KeyFromRecord(const KEY_EVENT_RECORD&) {
    return 1;
}
int ForwardKey(UINT, WPARAM, LPARAM) {
    return 1;
}
int TrackSystemKey(UINT, WPARAM) {
    return 1;
}
int KeyboardFocusLost() {
    return 1;
}
int ButtonOfMessage(UINT) {
    return 1;
}
int IsButtonPress(UINT) {
    return 1;
}
int PointOfMessage(LPARAM) {
    return 1;
}
int MouseButton(HWND, UINT, LPARAM) {
    return 1;
}
int MouseMove(LPARAM) {
    return 1;
}
int MouseCaptureChanged(HWND, HWND) {
    return 1;
}
int MouseFocusLost(HWND) {
    return 1;
}
int DisplayModeRequest(std::int32_t, std::int32_t, std::uint8_t) {
    return 1;
}
// main passes null for the function pointer, which works because the body ignores its arguments.
int ApplyDisplayMode(DEVMODEA&, LONG(WINAPI*)(DEVMODEA*, DWORD)) {
    return 1;
}
int RoundCoordinate(long double) {
    return 1;
}
int ComputeArcPoints(std::int32_t, std::int32_t, std::int32_t, std::int32_t, float, float) {
    return 1;
}
int CentredBox(std::int32_t, std::int32_t, std::int32_t, std::int32_t) {
    return 1;
}
int UsablePolyCount(std::size_t) {
    return 1;
}
int UsablePolyPoint(GraphPoint) {
    return 1;
}
int ToWide(UINT, DWORD, std::string_view) {
    return 1;
}
int FontRequest(std::string_view, std::int32_t, std::int32_t, bool, bool, bool, std::int32_t) {
    return 1;
}
int PictureFormatFor(std::wstring_view) {
    return 1;
}
int EncodePicture(PictureFormat, int, int, const unsigned char*, void (*)(void*, void*, int),
                  void*) {
    return 1;
}
int PaintNow(HWND) {
    return 1;
}
int NextFrame(const FrameSchedule&, std::int64_t, std::int32_t, std::int64_t) {
    return 1;
}
int SleepUntilCount(std::int64_t, HANDLE) {
    return 1;
}
int ClipBlock(std::int32_t, std::int32_t, std::int32_t, std::size_t, std::int32_t, std::int32_t) {
    return 1;
}
int SwapRedBlue(const std::uint32_t*, std::uint32_t*, std::size_t) {
    return 1;
}
int SwapRedBlueScalar(const std::uint32_t*, std::uint32_t*, std::size_t) {
    return 1;
}
int SwapFunctions() {
    return 1;
}
int ReleasePixelStaging() {
    return 1;
}

int main() {
    const RECT box{};
    DEVMODEA mode{};
    const KEY_EVENT_RECORD record{};
    const FrameSchedule schedule{};
    const GraphPoint point{};
    const std::uint32_t from = 0;
    std::uint32_t to = 0;
    // The 42 functions give 1 each, so the sum is 15 + 42 = 57. A function added here must also
    // raise the 42 in the return statement. The casts keep the sum an int, since DWORD is unsigned
    // and LRESULT is as wide as a pointer.
    const int own =
        GraphState + KeyboardState + MouseState + FrameState + PixelState + GraphStart() +
        GraphStop() + static_cast<int>(GraphThreadProc(nullptr)) +
        static_cast<int>(GraphWindowProc(nullptr, 0, 0, 0)) + PlaceWindow(box, 0, 0) +
        WindowPlacement(box, 0, 0) + RebuildBuffer(nullptr, 0) + ReleaseBuffer() +
        PaintBuffer(nullptr) + WaitForBufferLock() + WakeBufferLockWaiter() +
        MakeKeyRecord(0, 0, 0) + KeyFromRecord(record) + ForwardKey(0, 0, 0) +
        TrackSystemKey(0, 0) + KeyboardFocusLost() + ButtonOfMessage(0) + IsButtonPress(0) +
        PointOfMessage(0) + MouseButton(nullptr, 0, 0) + MouseMove(0) +
        MouseCaptureChanged(nullptr, nullptr) + MouseFocusLost(nullptr) +
        DisplayModeRequest(0, 0, 0) + ApplyDisplayMode(mode, nullptr) + RoundCoordinate(0) +
        ComputeArcPoints(0, 0, 0, 0, 0, 0) + CentredBox(0, 0, 0, 0) + UsablePolyCount(0) +
        UsablePolyPoint(point) + ToWide(0, 0, "") + FontRequest("", 0, 0, false, false, false, 0) +
        PictureFormatFor(L"") + EncodePicture(Drawing, 0, 0, nullptr, nullptr, nullptr) +
        PaintNow(nullptr) + NextFrame(schedule, 0, 0, 0) + SleepUntilCount(0, nullptr) +
        ClipBlock(0, 0, 0, 0, 0, 0) + SwapRedBlue(&from, &to, 0) +
        SwapRedBlueScalar(&from, &to, 0) + SwapFunctions() + ReleasePixelStaging();

    // The library's own state is not the program's: it still has its window
    // and draws into its buffer.
    SetPenColor(0x0000FF);
    DrawLine(0, 0, 10, 0);
    // Column 5 is the middle of the line from 0 to 10, so the result does not depend on how the
    // end points are drawn. The values are taken before CloseGraph ends the window.
    const bool drawn = ReadPixel(5, 0) == 0x0000FF && GraphWidth() == 640 && GraphHeight() == 480;
    CloseGraph();
    // The conditional binds last, so exit code 0 needs both the sum and the drawing to be right.
    return own == 15 + 42 && drawn ? 0 : 1;
}
