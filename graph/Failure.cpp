// Failure reasons. Each thread keeps its own: a program's thread that fails
// never hides another thread's reason, and the library's own window thread
// never touches the program's.
#include "Failure.h"

#include "Graph.h"

#include <algorithm>
#include <charconv>

namespace graph::detail {
namespace {

// A sentence of its own for each thread, in storage with no destructor: a
// program's static destructors run after its main thread's thread-local
// objects are gone, and may still call an operation.
constexpr std::size_t SentenceRoom = 4096;
thread_local char lastFailure[SentenceRoom];
thread_local std::size_t lastFailureSize = 0;
thread_local const char* currentOperation = nullptr;

// Appends what fits of part, never ending inside a UTF-8 character.
void Append(std::string_view part) {
    std::size_t size = std::min(part.size(), SentenceRoom - lastFailureSize);
    if (size < part.size()) {
        while (size > 0 && (static_cast<unsigned char>(part[size]) & 0xC0) == 0x80)
            --size;
    }
    std::copy_n(part.data(), size, lastFailure + lastFailureSize);
    lastFailureSize += size;
}

} // namespace

FailureScope::FailureScope(const char* operation) : outer_(currentOperation) {
    if (!outer_) {
        currentOperation = operation;
        lastFailureSize = 0;
    }
}

FailureScope::~FailureScope() {
    if (!outer_)
        currentOperation = nullptr;
}

void RecordFailure(std::initializer_list<std::string_view> cause) {
    // Only the first cause is kept: it is what went wrong, not what followed.
    if (!currentOperation || lastFailureSize != 0)
        return;
    Append(currentOperation);
    Append(": ");
    for (const std::string_view part : cause)
        Append(part);
}

Decimal::Decimal(std::int64_t value) {
    size_ = static_cast<std::size_t>(std::to_chars(digits_, digits_ + sizeof digits_, value).ptr -
                                     digits_);
}

void ForgetFailure() {
    lastFailureSize = 0;
}

std::string_view LastFailure() {
    return {lastFailure, lastFailureSize};
}

std::string SystemCause(std::uint32_t error) {
    // Windows' own messages are in the system's language and end in a line
    // break: the causes a program meets with files, in the library's words.
    struct Cause {
        std::uint32_t Error;
        const char* Words;
    };
    static constexpr Cause causes[] = {
        {2, "the file does not exist"},                      // ERROR_FILE_NOT_FOUND
        {3, "the folder does not exist"},                    // ERROR_PATH_NOT_FOUND
        {5, "access is denied"},                             // ERROR_ACCESS_DENIED
        {8, "not enough memory"},                            // ERROR_NOT_ENOUGH_MEMORY
        {14, "not enough memory"},                           // ERROR_OUTOFMEMORY
        {15, "the drive does not exist"},                    // ERROR_INVALID_DRIVE
        {19, "the disk is write-protected"},                 // ERROR_WRITE_PROTECT
        {21, "the drive is not ready"},                      // ERROR_NOT_READY
        {32, "another program is using the file"},           // ERROR_SHARING_VIOLATION
        {33, "another program has locked part of the file"}, // ERROR_LOCK_VIOLATION
        {39, "the disk is full"},                            // ERROR_HANDLE_DISK_FULL
        {53, "the network path was not found"},              // ERROR_BAD_NETPATH
        {80, "the file exists"},                             // ERROR_FILE_EXISTS
        {112, "the disk is full"},                           // ERROR_DISK_FULL
        {123, "the name is not valid"},                      // ERROR_INVALID_NAME
        {161, "the path is not valid"},                      // ERROR_BAD_PATHNAME
        {183, "the file exists"},                            // ERROR_ALREADY_EXISTS
        {206, "the name or the path is too long"},           // ERROR_FILENAME_EXCED_RANGE
        {267, "the folder name is not valid"},               // ERROR_DIRECTORY
    };
    for (const Cause& cause : causes) {
        if (cause.Error == error)
            return cause.Words;
    }
    return "system error " + std::to_string(error);
}

std::string Quoted(std::string_view path) {
    std::string quoted;
    quoted.reserve(path.size() + 2);
    return quoted.append(1, '\'').append(path).append(1, '\'');
}

} // namespace graph::detail

std::string_view GraphFailure() {
    return graph::detail::LastFailure();
}
