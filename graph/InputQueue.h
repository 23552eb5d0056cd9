// The locked queue between the window thread, which fills it, and the
// program's thread, which empties it; the keyboard and the mouse each keep one.
#pragma once

#include "GraphState.h"
#include "Input.h"

#include <cstddef>
#include <optional>

namespace graph::detail {

// Holds an SRWLOCK exclusively for its scope.
class ExclusiveLock {
  public:
    explicit ExclusiveLock(SRWLOCK& lock) : lock_(lock) { AcquireSRWLockExclusive(&lock_); }
    ~ExclusiveLock() { ReleaseSRWLockExclusive(&lock_); }
    ExclusiveLock(const ExclusiveLock&) = delete;
    ExclusiveLock& operator=(const ExclusiveLock&) = delete;

  private:
    SRWLOCK& lock_;
};

// A queue that the window thread fills and the program's thread empties. The
// lock guards the items, and NotEmpty is set exactly while there are any, so a
// reader can sleep on it. Neither is ever held or waited on while a message is
// sent. Constant-initialised, it works before any initialiser runs; GraphStart
// makes NotEmpty.
template <class T, std::size_t Capacity> class InputQueue {
  public:
    // False, and the item dropped, when the queue is full.
    bool Put(const T& item) {
        ExclusiveLock guard(lock_);
        if (!items_.Push(item))
            return false;
        SetEvent(NotEmpty);
        return true;
    }
    std::optional<T> Take() {
        ExclusiveLock guard(lock_);
        std::optional<T> item = items_.Pop();
        if (items_.Empty())
            ResetEvent(NotEmpty);
        return item;
    }
    bool Waiting() {
        ExclusiveLock guard(lock_);
        return !items_.Empty();
    }
    void Drop() {
        ExclusiveLock guard(lock_);
        items_.Clear();
        ResetEvent(NotEmpty);
    }
    // The next item, waiting for one while the thread `source` runs. Empty once
    // the queue is empty and that thread has ended, or when there is none.
    std::optional<T> Wait(HANDLE source) {
        for (;;) {
            if (std::optional<T> item = Take())
                return item;
            if (!source || !NotEmpty)
                return std::nullopt;
            const HANDLE handles[] = {NotEmpty, source};
            if (WaitForMultipleObjects(2, handles, FALSE, INFINITE) != WAIT_OBJECT_0)
                return Take();
        }
    }

    HANDLE NotEmpty = nullptr;

  private:
    SRWLOCK lock_ = SRWLOCK_INIT;
    BoundedQueue<T, Capacity> items_;
};

} // namespace graph::detail
