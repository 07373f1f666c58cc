/*
 * Checks Tween's progress and value. A zero duration is finished at once and never calls easing.
 * The other cases trace linear and cubic progress before, during and after the span.
 */
#include <vossmer-motion/tween.hpp>

#include <gtest/gtest.h>

namespace {

using namespace vossmer::motion;
using namespace std::chrono_literals;

// Counts calls so that the zero-duration test can show the easing is never invoked.
int easing_calls = 0;
float counting_easing(float t) {
    ++easing_calls;
    return t;
}

TEST(Tween, ZeroDurationIsFinishedAtAnyTimeWithoutEasing) {
    const Clock::time_point start = Clock::now();
    const Tween<float> tween{start, 0ns, counting_easing, 3.0f, 7.0f};
    easing_calls = 0;
    // Times before the start, at it and long after it all give the end value.
    for (const auto at : {start - 1s, start, start + 1h}) {
        EXPECT_EQ(tween.progress_at(at), 1.0f);
        EXPECT_EQ(tween.value_at(at), 7.0f);
    }
    EXPECT_EQ(tween.progress(), 1.0f);
    EXPECT_EQ(easing_calls, 0);
}

TEST(Tween, ProgressAndValueAlongTheWay) {
    const Clock::time_point start{};
    struct Case {
        const char* name;
        std::chrono::nanoseconds duration;
        Easing easing;
        std::chrono::nanoseconds elapsed;
        float progress;
    };
    const Case cases[] = {
        {"linear half", 200ms, linear, 100ms, 0.5f},
        {"linear after the end", 200ms, linear, 1s, 1.0f},
        {"linear before the start", 200ms, linear, -50ms, 0.0f},
        {"ease out half", 80ms, ease_out_cubic, 40ms, 0.875f},
        {"seconds and nanoseconds", 1500ms, linear, 750ms, 0.5f},
        {"long span", 3600s, linear, 900s, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The tween runs from 10 to 20, so its value is 10 + 10 × progress; for example, ease out
        // at 40 of 80 ms gives 0.875 and a value of 18.75.
        const Tween<float> tween{start, c.duration, c.easing, 10.0f, 20.0f};
        EXPECT_FLOAT_EQ(tween.progress_at(start + c.elapsed), c.progress);
        EXPECT_FLOAT_EQ(tween.value_at(start + c.elapsed), 10.0f + 10.0f * c.progress);
    }
}

}  // namespace
