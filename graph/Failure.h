// Failure reasons: the calling thread's last failure as one sentence,
// "<operation>: <cause>", for GraphFailure. Pure: no Windows header, so the
// picture decoder still builds alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace graph::detail {

// Names the operation that failures inside it are reported for, and empties
// the thread's last failure, so an operation that ends without one leaves it
// empty. An operation called by another (SaveGraph's SavePicture) reports as
// the outer one.
class FailureScope {
  public:
    explicit FailureScope(const char* operation);
    ~FailureScope();
    FailureScope(const FailureScope&) = delete;
    FailureScope& operator=(const FailureScope&) = delete;

  private:
    const char* outer_;
};

// Records "<operation>: <cause parts>" as the thread's last failure, without
// throwing; a sentence beyond 4096 bytes is cut.
void RecordFailure(std::initializer_list<std::string_view> cause);
// Records the failure and gives the failing operation's empty result (false,
// an empty picture), so that a failing return stays one line.
template <class Result = bool> Result Fail(std::initializer_list<std::string_view> cause) {
    RecordFailure(cause);
    return Result{};
}
template <class Result = bool> Result Fail(std::string_view cause) {
    RecordFailure({cause});
    return Result{};
}
// A number's decimal digits, made without memory of their own.
class Decimal {
  public:
    explicit Decimal(std::int64_t value);
    operator std::string_view() const { return {digits_, size_}; }

  private:
    char digits_[24];
    std::size_t size_;
};
// The thread's last failure; empty after a success.
std::string_view LastFailure();
// A system error code (GetLastError's) in a few English words.
std::string SystemCause(std::uint32_t error);
// Empties the thread's last failure: for an operation that succeeds whatever
// the operations it calls report.
void ForgetFailure();
// The cause the sentences give when there is no window.
inline constexpr std::string_view NoWindow = "there is no window: it was closed or never made";
// The causes the picture operations share.
inline constexpr std::string_view MalformedPicture =
    "the picture is malformed: it does not hold Width x Height pixels";
inline constexpr std::string_view PictureOverLimits =
    "the picture is larger than 16384 pixels on a side or 2^24 in all";
// Follows "<width> x <height>".
inline constexpr std::string_view NoPictureSize =
    " is no picture's size: 1 to 16384 on a side, 2^24 pixels in all";
// The causes the sound operations share.
inline constexpr std::string_view MalformedSound =
    "the sound is malformed: its rate, channels or sample count are outside the rules";
inline constexpr std::string_view EmptySound = "the sound is empty";
// Why both ReadLines give an empty line at once while the console is captured.
inline constexpr std::string_view TypingCaptured =
    "the console is captured, so typed lines go to stdin";
// A path as the sentences show it: in single quotes.
std::string Quoted(std::string_view path);

} // namespace graph::detail
