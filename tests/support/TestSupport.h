// Helpers shared by the tests: fresh buffers, reference device contexts of the
// same size and format, pixel comparison, and child processes.
#pragma once

#include "GraphState.h"
#include "Pixels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace graph::detail;

namespace graphtest {

constexpr COLORREF White = 0xFFFFFF;

// Rebuilds the back buffer at width x height (fresh default attributes) and
// fills it with colour, as the window thread would on a size message.
void FreshBuffer(int width = 640, int height = 480, COLORREF colour = White);

// A memory device context with a bitmap of the same format as the back buffer.
class ReferenceDC {
  public:
    ReferenceDC(int width = 640, int height = 480, COLORREF colour = White);
    ~ReferenceDC();
    ReferenceDC(const ReferenceDC&) = delete;
    ReferenceDC& operator=(const ReferenceDC&) = delete;
    HDC dc() const { return dc_; }

  private:
    HDC dc_;
    HGDIOBJ placeholder_;
};

// Every pixel of a device context's selected bitmap, top-down, as 0x00RRGGBB.
std::vector<std::uint32_t> Pixels(HDC dc);
// The back buffer's pixels, read under the buffer lock.
std::vector<std::uint32_t> BufferPixels();
// Compares two pictures of the given width, naming the first differing pixel.
::testing::AssertionResult SamePixels(const std::vector<std::uint32_t>& actual,
                                      const std::vector<std::uint32_t>& expected,
                                      std::size_t width);
// Compares the back buffer with a reference, naming the first differing pixel.
::testing::AssertionResult BufferMatches(HDC reference);
// The back buffer's pixel at (x, y) as COLORREF, or CLR_INVALID.
COLORREF BufferPixel(int x, int y);
// Width and height of the bitmap selected into the back buffer; 0 x 0 without one.
SIZE BufferSize();

// Path of a file next to the running test executable.
std::string BesideExecutable(const std::string& name);

struct ProcessResult {
    bool started = false;
    bool timedOut = false;
    DWORD exitCode = 0;
};
// Runs a command line, optionally with standard input from a file, waiting up
// to timeoutMs; a process still running then is terminated.
ProcessResult RunProcess(const std::string& commandLine, DWORD timeoutMs = 30000,
                         const std::string& stdinFile = {});

} // namespace graphtest
