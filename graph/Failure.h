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
// A path as the sentences show it: in single quotes.
std::string Quoted(std::string_view path);

} // namespace graph::detail
