// The fuzz harnesses' random numbers: splitmix64, so that the same seed gives
// the same inputs on every machine.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzztest {

struct Random {
    std::uint64_t state;
    std::uint64_t operator()() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    std::size_t Below(std::size_t n) { return n ? static_cast<std::size_t>((*this)() % n) : 0; }
};

} // namespace fuzztest
