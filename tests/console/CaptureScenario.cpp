// A windowed program whose standard streams are captured, one behaviour per
// mode given as its argument; it exits 0 when what the window shows is what
// it should be, and with the number of the first failed check otherwise.
// Library operations run on the main thread; the typist thread only types.
#include "RealInput.h"

#include <tlhelp32.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr GraphColor White = Rgb(255, 255, 255);
constexpr GraphColor Red = Rgb(255, 0, 0);
constexpr GraphColor Black = Rgb(0, 0, 0);

std::vector<GraphColor> Canvas() {
    std::vector<GraphColor> pixels(static_cast<std::size_t>(GraphWidth()) *
                                   static_cast<std::size_t>(GraphHeight()));
    ReadPixels(0, 0, GraphWidth(), pixels);
    return pixels;
}

// The canvas after printing expected on a fresh white one from the top-left.
std::vector<GraphColor> Printed(std::string_view expected) {
    ClearGraph(White);
    PrintText(expected);
    return Canvas();
}

int Order() {
    ClearGraph(White);
    if (!CaptureConsole(true))
        return 10;
    printf("one %d ", 1);
    std::cout << "two " << 2 << ' ';
    puts("three");
    putchar('4');
    fwrite("five\n", 1, 5, stdout);
    std::cout << "six\n";
    fflush(stdout);
    fprintf(stderr, "err %d\n", 7);
    std::cerr << "cerr 8\n";
    std::clog << "clog 9\n";
    printf("ten\n");
    const std::vector<GraphColor> shown = Canvas();
    if (!CaptureConsole(false))
        return 11;
    return shown == Printed("one 1 two 2 three\n4five\nsix\nerr 7\ncerr 8\nclog 9\nten\n") ? 0 : 12;
}

// 100 runs of printf, which Wine's runtime writes at the end of each call,
// then 100 of fputs, which it keeps in stdout's buffer until a flush.
int RedError() {
    if (!CaptureConsole(true))
        return 20;
    for (int run = 0; run < 200; ++run) {
        ClearGraph(White);
        SetFontColor(Red);
        if (run < 100)
            printf("Error\n");
        else
            fputs("Error\n", stdout);
        SetFontColor(Black);
        std::vector<GraphColor> line(static_cast<std::size_t>(GraphWidth()) * 16);
        ReadPixels(0, 0, GraphWidth(), line);
        std::size_t red = 0, black = 0;
        for (const GraphColor pixel : line) {
            red += (pixel & 0xFFFFFF) == Red ? 1 : 0;
            black += (pixel & 0xFFFFFF) == Black ? 1 : 0;
        }
        if (red == 0 || black != 0) {
            CaptureConsole(false);
            return 21;
        }
    }
    return CaptureConsole(false) ? 0 : 22;
}

std::string BigLine(int n) {
    std::string line = std::to_string(n) + ":";
    while (line.size() < 999)
        line.push_back(static_cast<char>('a' + (n + line.size()) % 26));
    return line + "\n";
}

int Mebibyte() {
    ClearGraph(White);
    if (!CaptureConsole(true))
        return 30;
    constexpr int Lines = 1049; // 1,049,000 bytes
    for (int n = 0; n < Lines; ++n)
        printf("%s", BigLine(n).c_str());
    const std::vector<GraphColor> shown = Canvas();
    CaptureConsole(false);
    // The last three lines wrap to more lines than the canvas holds.
    return shown == Printed(BigLine(Lines - 3) + BigLine(Lines - 2) + BigLine(Lines - 1)) ? 0 : 31;
}

// Single stdio calls each larger than the pipe holds, each after the thread
// has drawn everything and begun its wait before it flushes stdout. The runtime
// holds stdout's lock through each call, and through its start while it
// takes the lock itself; here the program holds it for the first 15 ms of each
// call, so that a flush that waits for the lock certainly starts inside one.
int WritesLargerThanThePipe() {
    ClearGraph(White);
    if (!CaptureConsole(true))
        return 90;
    std::string big;
    for (int n = 0; big.size() < 200 * 1024; ++n)
        big += BigLine(n);
    const std::string mebibyte(1 << 20, '.');
    // The runtime's own lock functions: the C library's import library has
    // copies of its own that take another lock.
    const HMODULE runtime = GetModuleHandleA("msvcrt.dll");
    using LockFunction = void(__cdecl*)(FILE*);
    const auto lock = reinterpret_cast<LockFunction>(
        reinterpret_cast<void*>(GetProcAddress(runtime, "_lock_file")));
    const auto unlock = reinterpret_cast<LockFunction>(
        reinterpret_cast<void*>(GetProcAddress(runtime, "_unlock_file")));
    if (!lock || !unlock)
        return 92;
    for (int round = 0; round < 20; ++round) {
        // Everything so far drawn, so that the thread's quiet starts now.
        RefreshNow();
        lock(stdout);
        Sleep(15);
        if (round % 10 == 9)
            fwrite(mebibyte.data(), 1, mebibyte.size(), stdout);
        else
            printf("%s", big.c_str());
        unlock(stdout);
    }
    return CaptureConsole(false) ? 0 : 91;
}

// What the window itself shows, read from another thread without the library.
bool WindowShowsInk(int top, int height) {
    const HDC window = GetDC(GraphState.WindowHandle);
    bool ink = false;
    for (int y = top; y < top + height && !ink; ++y)
        for (int x = 0; x < 200 && !ink; x += 1)
            ink = (GetPixel(window, x, y) & 0xFFFFFF) == 0;
    ReleaseDC(GraphState.WindowHandle, window);
    return ink;
}

bool TypeLine(std::u16string_view text) {
    std::vector<INPUT> inputs;
    graphtest::AddText(inputs, text);
    inputs.push_back(graphtest::KeyInput(VK_RETURN, true));
    inputs.push_back(graphtest::KeyInput(VK_RETURN, false));
    return SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) ==
           inputs.size();
}

int Reading() {
    ClearGraph(White);
    SetFontColor(Black);
    if (!graphtest::ShowUntilKeysArrive())
        return 40;
    WaitForKey();
    if (!CaptureConsole(true))
        return 41;
    RefreshNow();
    const int line = TextHeight("X");
    bool promptsFirst = true;
    // Each line is typed only once its prompt is on screen.
    const graphtest::Outside typist([&] {
        promptsFirst = graphtest::Becomes([&] { return WindowShowsInk(0, line); }) &&
                       TypeLine(u"42") &&
                       graphtest::Becomes([&] { return WindowShowsInk(2 * line, line); }) &&
                       TypeLine(u"Ada Lovelace");
    });
    int n = 0;
    printf("Number? ");
    const int scanned = scanf("%d", &n);
    printf("got %d\nName? ", n);
    std::string name;
    std::cin >> name;
    std::cout << "Hello, " << name << "\n";
    CaptureConsole(false);
    if (scanned != 1 || n != 42)
        return 42;
    if (name != "Ada")
        return 43;
    return promptsFirst ? 0 : 44;
}

std::size_t ThreadCount() {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    std::size_t count = 0;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        count += entry.th32OwnerProcessID == GetCurrentProcessId() ? 1 : 0;
    CloseHandle(snapshot);
    return count;
}

std::uintptr_t NextHandleValue() {
    const HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    CloseHandle(event);
    return reinterpret_cast<std::uintptr_t>(event);
}

int Cycles() {
    const std::size_t threads = ThreadCount();
    if (threads != 2)
        return 50;
    CaptureConsole(true);
    const bool third = ThreadCount() == 3;
    CaptureConsole(false);
    if (!third)
        return 51;
    const std::uintptr_t handle = NextHandleValue();
    for (int cycle = 0; cycle < 1000; ++cycle) {
        if (!CaptureConsole(true))
            return 52;
        printf("cycle %d\n", cycle);
        if (!CaptureConsole(false))
            return 53;
    }
    if (ThreadCount() != threads)
        return 54;
    return NextHandleValue() <= handle + 64 ? 0 : 55;
}

// With the window hidden, reads give end of file at once instead of waiting for typing.
int ReadHidden() {
    if (!CaptureConsole(true))
        return 80;
    Sleep(50);
    int n = 0;
    const int scanned = scanf("%d", &n);
    std::string word;
    const bool read = static_cast<bool>(std::cin >> word);
    CaptureConsole(false);
    return scanned == EOF && !read ? 0 : 81;
}

int EndCaptured() {
    CaptureConsole(true);
    printf("still captured at the end\n");
    return 0;
}

// A child process that holds the output pipe: its stdout is the pipe, handed on on purpose.
int EndWithChild(const char* self) {
    CaptureConsole(true);
    HANDLE pipe = nullptr;
    DuplicateHandle(GetCurrentProcess(), GetStdHandle(STD_OUTPUT_HANDLE), GetCurrentProcess(),
                    &pipe, 0, TRUE, DUPLICATE_SAME_ACCESS);
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = pipe;
    startup.hStdError = pipe;
    PROCESS_INFORMATION child{};
    std::string line(1, '"');
    line += self;
    line += "\" sleep " + std::to_string(GetCurrentProcessId());
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &child))
        return 60;
    CloseHandle(pipe);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    printf("ending with a child\n");
    return 0;
}

// Output captured while a picture is the target, with an area and a cursor
// of its own, goes on at the canvas's cursor and leaves the picture clear.
int WhileAPictureIsTheTarget() {
    ClearGraph(White);
    PrintText("first\n");
    if (!CaptureConsole(true))
        return 80;
    if (!BeginPicture(200, 100))
        return 81;
    SetPrintArea(10, 10, 100, 50);
    SetTextCursor(20, 20);
    printf("captured while a picture is the target\n");
    std::vector<GraphColor> picture(200 * 100);
    ReadPixels(0, 0, 200, picture);
    EndPicture();
    const std::vector<GraphColor> shown = Canvas();
    CaptureConsole(false);
    for (const GraphColor pixel : picture) {
        if (pixel != GraphNoColor)
            return 82;
    }
    return shown == Printed("first\ncaptured while a picture is the target\n") ? 0 : 83;
}

// A console program: once given back, its stdout reaches its console again.
int ConsoleBack() {
    if (!CaptureConsole(true))
        return 70;
    printf("drawn in the window\n");
    if (!CaptureConsole(false))
        return 71;
    printf("back on the console\n");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    // The child: holds the pipe until its parent has ended, and a moment longer.
    if (mode == "sleep" && argc > 2) {
        const HANDLE parent =
            OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(std::stoul(argv[2])));
        WaitForSingleObject(parent, 20000);
        Sleep(500);
        return 0;
    }
    const struct {
        const char* name;
        int (*run)(const char* self);
    } modes[] = {
        {"order", [](const char*) { return Order(); }},
        {"red", [](const char*) { return RedError(); }},
        {"mebibyte", [](const char*) { return Mebibyte(); }},
        {"larger", [](const char*) { return WritesLargerThanThePipe(); }},
        {"reading", [](const char*) { return Reading(); }},
        {"cycles", [](const char*) { return Cycles(); }},
        {"end", [](const char*) { return EndCaptured(); }},
        {"hidden", [](const char*) { return ReadHidden(); }},
        {"console", [](const char*) { return ConsoleBack(); }},
        {"picture", [](const char*) { return WhileAPictureIsTheTarget(); }},
        {"child", EndWithChild},
    };
    for (const auto& candidate : modes) {
        if (mode == candidate.name)
            return candidate.run(argv[0]);
    }
    return 1;
}
