// An archive for the symbol check to judge: global names that a user's program
// could collide with, which it must name, beside what it must let pass.
#include <Graph.h>

#include <exception>
#include <vector>

// Rejected: internals in the global namespace, a global namespace and class
// of the library's own, an operator and a template the header does not
// declare, and stb's functions, whether global or in the library's namespace.
int MouseState = 1;
void PaintBuffer(void* window) {
    static_cast<void>(window);
}
long __stdcall GraphWindowProc(void* window, unsigned message, unsigned wParam, long lParam) {
    return window != nullptr ? static_cast<long>(message + wParam) : lParam;
}
namespace helpers {
int Count() {
    return 2;
}
} // namespace helpers
struct Internal {
    static int Counter;
};
int Internal::Counter = 3;
bool operator==(GraphPoint a, GraphPoint b) {
    return a.X == b.X && a.Y == b.Y;
}
template <typename T> T Twice(T value) {
    return value + value;
}
template int Twice<int>(int);
extern "C" int stbi_write_png_to_func(void* sink, void* context, int width) {
    return sink != context ? width : 0;
}

// Accepted: what Graph.h declares, the library's namespace, the standard
// library's instantiations, and the linker's reference to data elsewhere.
void DrawLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    MouseState = x1 + y1 + x2 + y2;
}
template class std::vector<GraphPoint>;
extern "C" int planted_elsewhere;
namespace graph::detail {
int Hidden = 4;
struct Failure : std::exception {};
long __stdcall WindowProcedure(void* window, unsigned message, unsigned wParam, long lParam) {
    return window != nullptr ? static_cast<long>(message + wParam) : lParam;
}
void Fail() {
    throw Failure{};
}
int ReadElsewhere() {
    return planted_elsewhere;
}
unsigned stbiw__crc32(unsigned char* buffer, int length) {
    return buffer != nullptr ? static_cast<unsigned>(length) : 0u;
}
} // namespace graph::detail
