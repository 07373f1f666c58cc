#pragma once
// Counts heap allocations made by this test binary while a counter is armed.

#include <cstdint>

namespace florvane::testing_alloc {

std::uint64_t allocations();

}  // namespace florvane::testing_alloc
