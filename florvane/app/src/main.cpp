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
    // One arena for every thread, so that memory kept is kept once: the job
    // workers and the software rasteriser's threads would otherwise each get
    // an arena of their own holding on to their freed blocks (some 70 MB after
    // a few hundred ticks with the map drawn).
    mallopt(M_ARENA_MAX, 1);
    // A failed start ends the process inside `run` (status 3 or 101).
    vossmer::ui::run<florvane::Florvane>();
    return 0;
}
