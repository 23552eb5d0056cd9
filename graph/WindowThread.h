// Window thread internals: start-up and shut-down tied to program start and
// end, the thread that owns the window, and the window procedure.
#pragma once

#include "GraphState.h"

namespace graph::detail {

bool GraphStart();
void GraphStop();
DWORD WINAPI GraphThreadProc(LPVOID parameter);
LRESULT CALLBACK GraphWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace graph::detail
