// A recording stand-in for ChangeDisplaySettingsA: remembers every call and
// answers the trial and the real change as a test chooses.
#pragma once

#include "GraphState.h"
#include "DisplayMode.h"

#include <vector>

using namespace graph::detail;

namespace displaytest {

// One call of the display-change function as it reached the platform.
struct DisplayCall {
    bool hasRequest;
    DWORD flags;
    DWORD fields;
    DWORD width;
    DWORD height;
    DWORD bits;
};

inline std::vector<DisplayCall> calls;
inline LONG trialAnswer = DISP_CHANGE_SUCCESSFUL;
inline LONG changeAnswer = DISP_CHANGE_SUCCESSFUL;

inline LONG WINAPI RecordingChange(DEVMODEA* request, DWORD flags) {
    if (request)
        calls.push_back({true, flags, request->dmFields, request->dmPelsWidth,
                         request->dmPelsHeight, request->dmBitsPerPel});
    else
        calls.push_back({false, flags, 0, 0, 0, 0});
    return (flags & CDS_TEST) ? trialAnswer : changeAnswer;
}

constexpr DWORD Trial = CDS_FULLSCREEN | CDS_TEST;
constexpr DWORD Change = CDS_FULLSCREEN;

} // namespace displaytest
