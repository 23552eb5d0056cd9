// Argument cases that two suites check from two sides: the pure computations
// and the font request (what they return), and the bad-input suite (what the
// operation then draws, and that drawing still works afterwards).
#pragma once

#include <cstdint>
#include <limits>
#include <string_view>

namespace graphtest {

namespace cases {
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Infinity = std::numeric_limits<float>::infinity();
constexpr float TwoTo63 = 0x1p63f;
constexpr float HalfPi = 1.57079637f;
constexpr std::int32_t Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t Max = std::numeric_limits<std::int32_t>::max();
} // namespace cases

// Arcs and chords that give no points and draw nothing: an angle that is not
// finite or is 2^63 radians or more, or a box that leaves the 32-bit range.
struct UnusableArc {
    const char* name;
    std::int32_t x, y, radiusX, radiusY;
    float start, end;
};

inline constexpr UnusableArc UnusableArcs[] = {
    {"StartNaN", 320, 240, 100, 80, cases::NaN, cases::HalfPi},
    {"EndNaN", 320, 240, 100, 80, 0, cases::NaN},
    {"EndMinusNaN", 320, 240, 100, 80, 0, -cases::NaN},
    {"StartInfinity", 320, 240, 100, 80, cases::Infinity, cases::HalfPi},
    {"EndInfinity", 320, 240, 100, 80, 0, cases::Infinity},
    {"StartMinusInfinity", 320, 240, 100, 80, -cases::Infinity, cases::HalfPi},
    {"EndMinusInfinity", 320, 240, 100, 80, 0, -cases::Infinity},
    {"Start1e30", 320, 240, 100, 80, 1e30f, cases::HalfPi},
    {"End1e30", 320, 240, 100, 80, 0, 1e30f},
    {"StartTwoTo63", 320, 240, 100, 80, cases::TwoTo63, cases::HalfPi},
    {"EndTwoTo63", 320, 240, 100, 80, 0, cases::TwoTo63},
    {"StartMinusTwoTo63", 320, 240, 100, 80, -cases::TwoTo63, cases::HalfPi},
    {"EndMinusTwoTo63", 320, 240, 100, 80, 0, -cases::TwoTo63},
    {"EndFloatMax", 320, 240, 100, 80, 0, std::numeric_limits<float>::max()},
    {"RightPastInt32Max", cases::Max, 240, 1, 1, 0, cases::HalfPi},
    {"LeftPastInt32Min", cases::Min, 240, 1, 1, 0, cases::HalfPi},
    {"BottomPastInt32Max", 320, cases::Max - 5, 10, 10, 0, cases::HalfPi},
    {"RadiusAtInt32Min", 320, 240, cases::Min, 10, 0, cases::HalfPi},
};

// Face names as SelectFont gets them, and the face the font then asks for:
// cut to 31 characters, or at the first NUL.
struct FaceNameCase {
    const char* name;
    std::string_view given;
    const char* face;
};

inline constexpr std::string_view Letters40 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";

inline constexpr FaceNameCase FaceNames[] = {
    {"FortyCut", Letters40, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcde"},
    {"ThirtyTwoCut", Letters40.substr(0, 32), "ABCDEFGHIJKLMNOPQRSTUVWXYZabcde"},
    {"ThirtyOneWhole", Letters40.substr(0, 31), "ABCDEFGHIJKLMNOPQRSTUVWXYZabcde"},
    {"ThirtyShort", Letters40.substr(0, 30), "ABCDEFGHIJKLMNOPQRSTUVWXYZabcd"},
    {"NulEndsName", std::string_view("Ari\0al", 6), "Ari"},
    {"LeadingNul", std::string_view("\0Arial", 6), ""},
    {"Empty", "", ""},
};

// Text that WriteText hands the platform whole: cut at the first NUL, only
// "a" would appear; empty text draws nothing.
struct TextArgument {
    const char* name;
    std::string_view text;
};

inline constexpr TextArgument TextArguments[] = {
    {"NulInsideIsPassedOn", std::string_view("A\0B", 3)},
    {"NulsInsideArePassedOn", std::string_view("a\0b\0c", 5)},
    {"EmptyDrawsNothing", ""},
    {"LineBreakAndTabArePassedOn", "a\nb\tc"},
};

} // namespace graphtest
