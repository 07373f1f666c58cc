#pragma once
// Heap allocations counted, for the tests and benchmarks that show a warm path
// allocates nothing. An executable that links the object library
// `suite-alloc-counter` has every global allocation function (all forms of
// operator new) replaced by counting ones on top of malloc; nothing else links
// it.

#include <cstdint>

namespace suite::testing {

// Allocations made by the calling thread since it started.
std::uint64_t thread_allocations();

// Allocations made by every thread of the process since it started.
std::uint64_t process_allocations();

}  // namespace suite::testing
