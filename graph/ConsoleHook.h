// The console's reach into the operations of lower concerns. The console is
// optional: these pointers stay null, and each call a test of null, until a
// console operation sets them, so a program that never prints or captures
// links nothing of it and behaves as if it did not exist.
#pragma once

namespace graph::detail {

using ConsoleHook = void (*)();

// Set by CaptureConsole(true): flushes stdout and stderr and waits until every
// byte written so far is drawn. Program thread only.
inline constinit ConsoleHook ConsoleSettleHook = nullptr;
// Set by the first print: moves the print cursor to the area's top-left.
inline constinit ConsoleHook ConsoleHomeHook = nullptr;

// Set by the first print: a picture that becomes the target gets a print
// place of its own, its whole area with the cursor at its top-left.
inline constinit ConsoleHook ConsolePictureHook = nullptr;

// Set by CaptureConsole(true): whether typed characters belong to the
// console's line, away from ReadChar, CharTyped and both ReadLines.
using ConsoleQuery = bool (*)();
inline constinit ConsoleQuery ConsoleTypingHook = nullptr;
// Set by CaptureConsole(true): gives the streams back and ends the capture's
// thread at program end.
inline constinit ConsoleHook ConsoleStopHook = nullptr;

// Called first by the operations that must see what the program wrote before
// them drawn with the attributes of the moment it was written.
inline void SettleConsole() {
    if (const auto settle = ConsoleSettleHook)
        settle();
}

// ClearGraph's part: settled as above, then the cursor goes home.
inline void SettleConsoleAndHome() {
    SettleConsole();
    if (const auto home = ConsoleHomeHook)
        home();
}

inline void StartPicturePlace() {
    if (const auto start = ConsolePictureHook)
        start();
}

inline bool ConsoleOwnsTyping() {
    const auto owns = ConsoleTypingHook;
    return owns && owns();
}

inline void StopConsole() {
    if (const auto stop = ConsoleStopHook)
        stop();
}

} // namespace graph::detail
