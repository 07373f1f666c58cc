/*
 * Replaces the global new and delete so that each allocation through them is counted, per thread
 * and for the whole process, on its way to malloc or posix_memalign and back to free. Counts are
 * of blocks and of their usable sizes as malloc reports them. The suite::testing functions return
 * snapshots of these counters.
 */
#include "suite-base/alloc_counter.hpp"

#include <malloc.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

// Plain counters: zero-initialised, so a thread's first allocation needs no
// set-up of its own (which could allocate).
struct ThreadCounts {
    // Only the owning thread writes these, so plain integers suffice.
    std::uint64_t allocations, releases, bytes_allocated, bytes_released;
};
thread_local ThreadCounts this_thread{};

struct ProcessCounts {
    // Relaxed atomics: the totals must not lose updates from concurrent threads, but they order
    // nothing else.
    std::atomic<std::uint64_t> allocations{0}, releases{0}, bytes_allocated{0}, bytes_released{0};
};
ProcessCounts whole_process;

void* allocate(std::size_t n, std::size_t alignment = 0) {
    // A zero-byte request still needs a distinct non-null pointer, so it takes one byte.
    if (n == 0) n = 1;
    void* p = nullptr;
    // Alignments up to max_align_t are already met by malloc; larger ones, such as an aligned new
    // of 64, go to posix_memalign.
    if (alignment > alignof(std::max_align_t)) {
        if (posix_memalign(&p, alignment, n) != 0) p = nullptr;
    } else {
        p = std::malloc(n);
    }
    // A failed attempt counts as an allocation without bytes, as it always has.
    const std::uint64_t bytes = p != nullptr ? malloc_usable_size(p) : 0;
    // The bytes recorded are the block's usable size, which can exceed n, and release subtracts
    // the same measure, so allocated minus released bytes is what is still held.
    ++this_thread.allocations;
    this_thread.bytes_allocated += bytes;
    whole_process.allocations.fetch_add(1, std::memory_order_relaxed);
    whole_process.bytes_allocated.fetch_add(bytes, std::memory_order_relaxed);
    return p;
}

void* allocate_or_throw(std::size_t n, std::size_t alignment = 0) {
    if (void* p = allocate(n, alignment)) return p;
    // Only the throwing forms turn a null result into std::bad_alloc; the nothrow forms below
    // return it.
    throw std::bad_alloc();
}

void release(void* p) {
    // Deleting null does nothing and is not counted as a release.
    if (p == nullptr) return;
    const std::uint64_t bytes = malloc_usable_size(p);
    ++this_thread.releases;
    this_thread.bytes_released += bytes;
    whole_process.releases.fetch_add(1, std::memory_order_relaxed);
    whole_process.bytes_released.fetch_add(bytes, std::memory_order_relaxed);
    std::free(p);
}

}  // namespace

namespace suite::testing {

AllocationCounts thread_counts() {
    // Reads the calling thread's counts only.
    const ThreadCounts& t = this_thread;
    return {t.allocations, t.releases, t.bytes_allocated, t.bytes_released};
}

AllocationCounts process_counts() {
    const ProcessCounts& p = whole_process;
    // The four loads are separate, so while other threads allocate the snapshot need not describe
    // one consistent moment.
    constexpr auto relaxed = std::memory_order_relaxed;
    return {p.allocations.load(relaxed), p.releases.load(relaxed), p.bytes_allocated.load(relaxed),
            p.bytes_released.load(relaxed)};
}

std::uint64_t thread_allocations() {
    return this_thread.allocations;
}

std::uint64_t process_allocations() {
    return whole_process.allocations.load(std::memory_order_relaxed);
}

}  // namespace suite::testing

// g++ cannot tell that the replaced delete pairs with the replaced new.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
    return allocate_or_throw(n);
}
void* operator new[](std::size_t n) {
    return allocate_or_throw(n);
}
void* operator new(std::size_t n, std::align_val_t a) {
    return allocate_or_throw(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a) {
    return allocate_or_throw(n, static_cast<std::size_t>(a));
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    return allocate(n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    return allocate(n);
}
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return allocate(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return allocate(n, static_cast<std::size_t>(a));
}
void operator delete(void* p) noexcept {
    release(p);
}
void operator delete[](void* p) noexcept {
    release(p);
}
// Sized and aligned deletes drop their extra arguments, since free needs neither.
void operator delete(void* p, std::size_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    release(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    release(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    release(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    release(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    release(p);
}
