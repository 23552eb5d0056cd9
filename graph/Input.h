// The pure parts behind the keyboard and the mouse: a bounded first-in,
// first-out queue, a table of what is held down, the joining of UTF-16 units
// into code points and the wheel's notch count. Plain data, no locking and no
// platform calls, so tests exercise them alone; InputQueue.h adds the locks.
#pragma once

#include <algorithm>
#include <array>
#include <climits>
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
    // The oldest item; only while the queue is not empty.
    constexpr const T& Front() const { return items_[first_]; }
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

// An item with the serial number of the key message it came from.
template <class T> struct Stamped {
    T Item;
    std::uint64_t Serial;
};

constexpr char32_t ReplacementCharacter = 0xFFFD;

// Joins UTF-16 units, one at a time, into code points: a surrogate pair
// becomes one, and a surrogate without its partner becomes U+FFFD.
class Utf16Joiner {
  public:
    // Gives each code point the unit completes to emit: none for a high
    // surrogate, which waits for its partner, two when a unit follows an unpaired one.
    template <class Emit> constexpr void Feed(char16_t unit, Emit emit) {
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        if (pending_ != 0) {
            const char16_t first = pending_;
            pending_ = 0;
            if (low) {
                emit(0x10000 + ((static_cast<char32_t>(first) - 0xD800) << 10) +
                     (static_cast<char32_t>(unit) - 0xDC00));
                return;
            }
            emit(ReplacementCharacter);
        }
        if (high)
            pending_ = unit;
        else
            emit(low ? ReplacementCharacter : static_cast<char32_t>(unit));
    }

  private:
    char16_t pending_ = 0;
};

// True for a code point that is a Unicode scalar value: not a surrogate, not
// beyond U+10FFFF.
constexpr bool IsScalar(char32_t c) {
    return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
}

// True for the C0 controls, DEL and the C1 controls.
constexpr bool IsControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// Whole notches of wheel units; the remainder, truncated toward zero, stays
// for the next count.
class WheelCount {
  public:
    static constexpr std::int64_t UnitsPerNotch = 120;
    constexpr void Add(std::int32_t units) {
        // Beyond what any sum of 16-bit deltas could reach in a lifetime, so
        // the saturation below only guards against overflow.
        constexpr std::int64_t bound = std::int64_t{1} << 62;
        units_ = std::clamp(units_ + units, -bound, bound);
    }
    constexpr std::int32_t TakeNotches() {
        const std::int64_t notches = units_ / UnitsPerNotch;
        units_ -= notches * UnitsPerNotch;
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(notches, INT32_MIN, INT32_MAX));
    }

  private:
    std::int64_t units_ = 0;
};

} // namespace graph::detail
