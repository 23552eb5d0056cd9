// DPI: the process declares itself aware, so that Windows neither hands back
// virtualized sizes nor stretches the window as a blurred bitmap. Scaling is
// then the library's own: whole factors, sharp (the view's zoom).
//
// The newer declarations are looked up at run time: the programs must load on
// Windows 7, which has only SetProcessDPIAware.
#include "Dpi.h"

namespace graph::detail {

namespace {

constexpr std::int32_t BaseDpi = 96;

constinit std::int32_t systemDpi = BaseDpi;

using SetAwarenessContextFn = BOOL(WINAPI*)(HANDLE);

// DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2 and _PER_MONITOR_AWARE.
const HANDLE PerMonitorV2 = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4));
const HANDLE PerMonitor = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-3));

} // namespace

void DeclareDpiAware() {
    const HMODULE user32 = GetModuleHandleA("user32.dll");
    const FARPROC found =
        user32 ? GetProcAddress(user32, "SetProcessDpiAwarenessContext") : nullptr;
    const auto setContext = reinterpret_cast<SetAwarenessContextFn>(reinterpret_cast<void*>(found));
    if (!setContext || (!setContext(PerMonitorV2) && !setContext(PerMonitor)))
        SetProcessDPIAware();
    if (const HDC screen = GetDC(nullptr)) {
        const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
        if (dpi > 0)
            systemDpi = dpi;
    }
}

std::int32_t SystemDpi() {
    return systemDpi;
}

std::int32_t ZoomForDpi(std::int32_t dpi) {
    const std::int32_t zoom = (dpi + BaseDpi / 2) / BaseDpi;
    return zoom < 1 ? 1 : zoom;
}

void SelectDefaultFont(HDC buffer) {
    if (systemDpi == BaseDpi)
        return;
    // Aware, a memory device context's stock font is the system font scaled
    // to the display; the canvas is in pixels of its own, at 96 DPI.
    LOGFONTA font{};
    if (!GetObjectA(GetStockObject(SYSTEM_FONT), sizeof(font), &font))
        return;
    // Only the height is scaled: Wine gives the stock font the 96-DPI width
    // at every DPI (7 at 192 DPI as at 96), and letters of that width at the
    // 96-DPI height are the 96-DPI system font's, pixel for pixel.
    font.lfHeight = MulDiv(font.lfHeight, BaseDpi, systemDpi);
    if (const HFONT scaled = CreateFontIndirectA(&font))
        SelectObject(buffer, scaled);
}

} // namespace graph::detail
