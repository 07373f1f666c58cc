// The program: the application handed to the UI runtime.

#include <florvane-app/florvane.hpp>
#include <vossmer-ui/runtime.hpp>

#include <malloc.h>

int main() {
    // Large blocks from the heap and freed memory kept mapped: the plan recipe
    // and the rewind ring clone 1.3 MB worlds, and fresh mappings cost page
    // faults of milliseconds on small machines (the benchmarks make the same
    // choice, cmake/bench_allocator.cpp).
    mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    // A failed start ends the process inside `run` (status 3 or 101).
    vossmer::ui::run<florvane::Florvane>();
    return 0;
}
