// Capture internals: the state of the standard streams moved onto pipes, and
// the thread of the library's own that draws what comes out of them and
// edits the line that goes into them.
#pragma once

#include "GraphState.h"

namespace graph::detail {

constexpr int CapturedStreams = 3; // file descriptors 0, 1 and 2

// Program thread only, but for the fields the thread shares, which are
// written before it starts or read through interlocked calls. No
// constructor: usable from any static constructor or destructor.
struct TCaptureState {
    bool Active;
    HANDLE Thread;
    DWORD ThreadId;
    HANDLE Stop;    // manual-reset: the thread's signal to end
    HANDLE Settled; // auto-reset: the thread has answered a settle request
    HANDLE OutputRead;
    HANDLE InputWrite; // closed by the thread once the window is gone: end of file
    // The descriptors and handles that were in force, -1 for a descriptor that was not open.
    int SavedDescriptors[CapturedStreams];
    HANDLE SavedHandles[CapturedStreams];
    bool StderrWasUnbuffered;
    int StderrBufferSize;
    // Settle requests asked by the program and answered by the thread.
    volatile LONG SettleAsked;
    volatile LONG SettleAnswered;
};
extern TCaptureState CaptureState;

// Ends the capture and gives the streams back; nothing when none is in force.
void EndCapture();

} // namespace graph::detail
