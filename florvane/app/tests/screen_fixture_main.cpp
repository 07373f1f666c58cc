// The screen fixture as a program for the screen tests and benchmarks: the
// application with a start that is the same at every run (screen_fixture.hpp).

#include "screen_fixture.hpp"

#include <vossmer-ui/runtime.hpp>

#include <malloc.h>

int main() {
    // The program's allocator settings (src/main.cpp), so that timings match.
    mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_ARENA_MAX, 1);
    vossmer::ui::run<florvane::testing::ScreenFixture>();
    return 0;
}
