// The locked queue between the window thread, which fills it, and the
// program's thread, which empties it; the keyboard and the mouse each keep one.
#pragma once

#include "GraphState.h"
#include "Input.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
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
    // False, and the item dropped, when the queue is full, or when the item
    // carries a serial that DropThrough has dropped already.
    bool Put(const T& item) {
        ExclusiveLock guard(lock_);
        if constexpr (requires { item.Serial; }) {
            if (item.Serial < keepFrom_)
                return false;
        }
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
    // Drops the items of serial up to `serial`, and refuses those that still
    // come later: the character a key makes arrives after its press.
    void DropThrough(std::uint64_t serial) requires requires(T item) { item.Serial; }
    {
        ExclusiveLock guard(lock_);
        keepFrom_ = std::max(keepFrom_, serial + 1);
        while (!items_.Empty() && items_.Front().Serial < keepFrom_)
            items_.Pop();
        if (items_.Empty())
            ResetEvent(NotEmpty);
    }
    // The next item, waiting for one while the thread `source` runs and
    // mayWait() holds. Empty once the queue is empty and either is over, or
    // when there is no source.
    template <class MayWait> std::optional<T> Wait(HANDLE source, MayWait mayWait) {
        for (;;) {
            if (std::optional<T> item = Take())
                return item;
            if (!source || !NotEmpty || !mayWait())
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
    // Items of a lower serial have been dropped.
    std::uint64_t keepFrom_ = 0;
};

} // namespace graph::detail
