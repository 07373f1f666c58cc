/*
 * Replaces the global operator new so each call bumps a relaxed atomic counter before malloc, with
 * allocations() reading the total; the matching deletes just free.
 */
#include "alloc_counter.hpp"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::uint64_t> count{0};
}

namespace florvane::testing_alloc {
std::uint64_t allocations() {
    return count.load();
}
}  // namespace florvane::testing_alloc

void* operator new(std::size_t size) {
    count.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
