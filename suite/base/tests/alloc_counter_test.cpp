/*
 * Tests the allocation counters. Each listed form of global operator new and delete must add one
 * allocation or release to both the calling thread's counts and the process's counts. Sizes are
 * measured in the bytes malloc reserved, not the bytes requested. A worker thread's traffic must
 * land in its own thread counts and in the process totals, but not in the main thread's.
 */
#include <suite-base/alloc_counter.hpp>

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <thread>

namespace {

using suite::testing::AllocationCounts;
using suite::testing::process_counts;
using suite::testing::thread_counts;

// Kept out of the optimiser's reach, so no allocation below is elided.
void* volatile sink = nullptr;

constexpr std::size_t kSize = 100;
constexpr std::align_val_t kAlign{256};

TEST(AllocCounter, EveryFormCountsBothDirectionsInReservedBytes) {
    struct Case {
        const char* name;
        void* (*allocate)();
        void (*release)(void*);
        std::size_t alignment;
    };
    // Eleven forms are covered: plain, array, aligned, nothrow and a new expression, each released
    // through its matching delete and, where one exists, its sized variant.
    const Case cases[] = {
        {"new, delete", [] { return ::operator new(kSize); }, [](void* p) { ::operator delete(p); }, 1},
        {"new, sized delete", [] { return ::operator new(kSize); },
         [](void* p) { ::operator delete(p, kSize); }, 1},
        {"array new, delete", [] { return ::operator new[](kSize); }, [](void* p) { ::operator delete[](p); },
         1},
        {"array new, sized delete", [] { return ::operator new[](kSize); },
         [](void* p) { ::operator delete[](p, kSize); }, 1},
        {"aligned", [] { return ::operator new(kSize, kAlign); },
         [](void* p) { ::operator delete(p, kAlign); }, 256},
        {"aligned, sized delete", [] { return ::operator new(kSize, kAlign); },
         [](void* p) { ::operator delete(p, kSize, kAlign); }, 256},
        {"aligned array", [] { return ::operator new[](kSize, kAlign); },
         [](void* p) { ::operator delete[](p, kAlign); }, 256},
        {"nothrow", [] { return ::operator new(kSize, std::nothrow); },
         [](void* p) { ::operator delete(p, std::nothrow); }, 1},
        {"nothrow array", [] { return ::operator new[](kSize, std::nothrow); },
         [](void* p) { ::operator delete[](p, std::nothrow); }, 1},
        {"aligned nothrow", [] { return ::operator new(kSize, kAlign, std::nothrow); },
         [](void* p) { ::operator delete(p, kAlign, std::nothrow); }, 256},
        {"new expression", [] { return static_cast<void*>(new char[kSize]); },
         [](void* p) { delete[] static_cast<char*>(p); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Snapshots taken before and after are subtracted, so allocations made earlier in the test
        // binary do not matter.
        const AllocationCounts thread_before = thread_counts();
        const AllocationCounts process_before = process_counts();
        sink = c.allocate();
        void* const p = sink;
        ASSERT_NE(p, nullptr);
        // An alignment of 1 passes for any pointer; the 256 rows check the aligned forms.
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % c.alignment, 0u);
        // Counts are in usable bytes, so a 100-byte request that malloc rounds up is counted at
        // its reserved size, which must be at least kSize.
        const std::uint64_t reserved = malloc_usable_size(p);
        EXPECT_GE(reserved, kSize);
        // The fields in order are allocations, releases, bytes allocated and bytes released; after
        // allocating, only the first and third have moved.
        EXPECT_EQ(thread_counts() - thread_before, (AllocationCounts{1, 0, reserved, 0}));
        c.release(p);
        const AllocationCounts expected{1, 1, reserved, reserved};
        EXPECT_EQ(thread_counts() - thread_before, expected);
        EXPECT_EQ(process_counts() - process_before, expected);
    }

    const AllocationCounts before = thread_counts();
    // The null pointer goes through the volatile sink so that deleting it is not optimised away;
    // neither delete may count a release.
    sink = nullptr;
    ::operator delete(sink);
    ::operator delete[](sink, std::nothrow);
    EXPECT_EQ(thread_counts(), before) << "releasing null releases nothing";
}

TEST(AllocCounter, ThreadsCountApartAndTheProcessCountsAll) {
    // One mebibyte is far above what the main thread allocates between its snapshots, so its delta
    // staying below this shows the block was not charged to the main thread.
    constexpr std::size_t kBig = 1 << 20;
    const AllocationCounts main_before = thread_counts();
    const AllocationCounts process_before = process_counts();
    AllocationCounts worker;
    std::uint64_t worker_allocations = 0;
    // The worker's counts are taken inside the thread, and join makes its results visible before
    // they are checked.
    std::thread([&] {
        const AllocationCounts before = thread_counts();
        const std::uint64_t allocations_before = suite::testing::thread_allocations();
        sink = ::operator new(kBig);
        ::operator delete(sink);
        worker = thread_counts() - before;
        worker_allocations = suite::testing::thread_allocations() - allocations_before;
    }).join();

    EXPECT_EQ(worker.allocations, 1u);
    EXPECT_EQ(worker_allocations, 1u);
    EXPECT_EQ(worker.releases, 1u);
    EXPECT_GE(worker.bytes_allocated, kBig);
    EXPECT_EQ(worker.bytes_released, worker.bytes_allocated);
    const AllocationCounts main = thread_counts() - main_before;
    EXPECT_LT(main.bytes_allocated, kBig) << "the worker's block is not the main thread's";
    const AllocationCounts process = process_counts() - process_before;
    // These are lower bounds rather than equalities because starting and joining the thread may
    // allocate as well.
    EXPECT_GE(process.allocations, main.allocations + worker.allocations);
    EXPECT_GE(process.bytes_allocated, main.bytes_allocated + worker.bytes_allocated);
    EXPECT_GE(process.bytes_released, worker.bytes_released);
    // process_allocations is read after the process snapshot was taken, so its delta is at least
    // process.allocations.
    EXPECT_GE(suite::testing::process_allocations() - process_before.allocations, process.allocations);
}

}  // namespace
