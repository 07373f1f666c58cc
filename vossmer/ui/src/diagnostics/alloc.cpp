#include "vossmer-ui/diagnostics/alloc.hpp"

#include "suite-base/alloc_counter.hpp"

// Weak references: a program without the counting allocator links, and the
// functions' addresses are then null.
namespace suite::testing {
[[gnu::weak]] AllocationCounts thread_counts();
[[gnu::weak]] AllocationCounts process_counts();
}  // namespace suite::testing

namespace vossmer::ui::alloc {

namespace {

Cuentas de(const suite::testing::AllocationCounts& counts) {
    return {counts.allocations, counts.releases, counts.bytes_allocated};
}

}  // namespace

bool ContadorAlloc::instalado() {
    return &suite::testing::process_counts != nullptr;
}

Cuentas ContadorAlloc::proceso() {
    if (!instalado()) return {};
    return de(suite::testing::process_counts());
}

Cuentas ContadorAlloc::hilo() {
    if (&suite::testing::thread_counts == nullptr) return {};
    return de(suite::testing::thread_counts());
}

}  // namespace vossmer::ui::alloc
