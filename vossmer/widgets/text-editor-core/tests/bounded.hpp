#pragma once
// Work that hostile input once made crash or take seconds, run in a child
// process that must end normally within a time limit: a crash, an abort or a
// run past the limit (the alarm's signal ends the child) fails the test
// without taking the test binary down or holding it up. The limit bounds a
// hang, not a speed: speeds are measured by the benchmarks.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

namespace vossmer::editor::testing {

inline constexpr unsigned kBoundSeconds = 60;

template <typename Work>
void expect_ends_within(unsigned seconds, Work work) {
    EXPECT_EXIT(
        {
            alarm(seconds);
            work();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace vossmer::editor::testing
