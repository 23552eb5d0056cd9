// The pure parts behind the keyboard and the mouse: a bounded first-in,
// first-out queue and a table of what is held down. Plain data, no locking and
// no platform calls, so tests exercise them alone; InputQueue.h adds the locks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace graph::detail {

// At most Capacity items, the oldest first.
template <class T, std::size_t Capacity> class BoundedQueue {
    static_assert(Capacity > 0);

  public:
    // False, and the queue unchanged, when it is full.
    constexpr bool Push(const T& item) {
        if (count_ == Capacity)
            return false;
        items_[(first_ + count_) % Capacity] = item;
        ++count_;
        return true;
    }
    constexpr std::optional<T> Pop() {
        if (count_ == 0)
            return std::nullopt;
        const T item = items_[first_];
        first_ = (first_ + 1) % Capacity;
        --count_;
        return item;
    }
    constexpr bool Empty() const { return count_ == 0; }
    constexpr std::size_t Size() const { return count_; }
    constexpr void Clear() {
        first_ = 0;
        count_ = 0;
    }

  private:
    std::array<T, Capacity> items_{};
    std::size_t first_ = 0;
    std::size_t count_ = 0;
};

// Which of the codes 0 to Count - 1 are down. Any other code is never down and
// setting it changes nothing, so callers may pass whatever a message carries.
template <std::size_t Count> class HeldTable {
  public:
    constexpr void Set(std::int64_t code, bool down) {
        if (Valid(code))
            down_[static_cast<std::size_t>(code)] = down;
    }
    constexpr bool Held(std::int64_t code) const {
        return Valid(code) && down_[static_cast<std::size_t>(code)];
    }
    constexpr bool Any() const {
        for (const bool down : down_) {
            if (down)
                return true;
        }
        return false;
    }
    constexpr void Clear() { down_.fill(false); }

  private:
    static constexpr bool Valid(std::int64_t code) {
        return code >= 0 && code < static_cast<std::int64_t>(Count);
    }
    std::array<bool, Count> down_{};
};

} // namespace graph::detail
