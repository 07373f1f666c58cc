/*
 * Hands out 64-bit seeds by adding a per-call counter to one random process seed and scrambling
 * the sum.
 */
#include "vossmer-compositor/id_map.hpp"

#include <atomic>
#include <random>

namespace vossmer::compositor {
namespace {

std::uint64_t splitmix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Drawn once per process.
std::uint64_t process_seed() {
    static const std::uint64_t seed = [] {
        std::random_device device;
        return static_cast<std::uint64_t>(device()) << 32 ^ device();
    }();
    return seed;
}

}  // namespace

std::uint64_t next_map_seed() {
    static std::atomic<std::uint64_t> counter{0};
    // Each mixing step is invertible, so distinct counter values give distinct seeds until the
    // counter wraps after 2^64 calls.
    return splitmix(process_seed() + counter.fetch_add(1, std::memory_order_relaxed));
}

}  // namespace vossmer::compositor
