#pragma once
// The program's allocator settings, set at the top of `main` before any thread
// starts; the screen fixture and the window benchmark set the same, so that
// their timings and memory match the program's.

namespace florvane {

// Large blocks from the heap and freed memory kept mapped: the plan recipe and
// the rewind ring clone 1.3 MB worlds, and fresh mappings cost page faults of
// milliseconds on small machines (the benchmarks make the same choice,
// cmake/bench_allocator.cpp). One arena for every thread, so that memory kept
// is kept once: the job workers and the software rasteriser's threads would
// otherwise each get an arena of their own holding on to their freed blocks
// (some 70 MB after a few hundred ticks with the map drawn).
void use_program_malloc_settings();

}  // namespace florvane
