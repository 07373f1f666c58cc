#pragma once
// Heap allocations counted, for the tests and benchmarks that show a warm path
// allocates nothing and for a program's frame profiler. An executable that links
// the object library `suite-alloc-counter` (a program through the CMake option
// FV_ALLOC_COUNTER and `fv_count_allocations(<target>)`, which also defines
// FV_ALLOC_COUNTER for it) has every global allocation and release function
// (all forms of operator new and delete) replaced by counting ones on top of
// malloc; nothing else links it.

#include <cstdint>

namespace suite::testing {

// What the global operators new and delete did. Bytes are the sizes malloc
// really reserved (malloc_usable_size), the same measure both ways, so a block
// allocated and released again adds as much to one side as to the other. A
// release of a null pointer is no release.
struct AllocationCounts {
    std::uint64_t allocations = 0;
    std::uint64_t releases = 0;
    std::uint64_t bytes_allocated = 0;
    std::uint64_t bytes_released = 0;

    // The counts between an earlier snapshot `since` and this one.
    [[nodiscard]] AllocationCounts operator-(const AllocationCounts& since) const {
        return {allocations - since.allocations, releases - since.releases,
                bytes_allocated - since.bytes_allocated, bytes_released - since.bytes_released};
    }
    bool operator==(const AllocationCounts&) const = default;
};

// The calling thread's counts since it started. A block released by another
// thread than the one that allocated it counts as a release of the releasing one.
[[nodiscard]] AllocationCounts thread_counts();

// Every thread's counts since the process started.
[[nodiscard]] AllocationCounts process_counts();

// Allocations made by the calling thread since it started.
std::uint64_t thread_allocations();

// Allocations made by every thread of the process since it started.
std::uint64_t process_allocations();

}  // namespace suite::testing
