#include <suite-base/check.hpp>
#include <suite-base/saturate.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

TEST(SaturateCast, NanInfinityAndRangeEdges) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(suite::saturate_cast<std::int64_t>(nan), 0);
    EXPECT_EQ(suite::saturate_cast<std::int64_t>(inf), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(suite::saturate_cast<std::int64_t>(-inf), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(suite::saturate_cast<std::int64_t>(1e30f), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(suite::saturate_cast<std::uint32_t>(-3.5f), 0u);
    EXPECT_EQ(suite::saturate_cast<std::uint8_t>(300.0), 255);
    EXPECT_EQ(suite::saturate_cast<std::int32_t>(-2.9), -2);
    EXPECT_EQ(suite::saturate_cast<std::int32_t>(2.9f), 2);
}

TEST(Check, StopsWithTheMessage) {
    EXPECT_DEATH(suite::check(false, "cell_size debe ser positivo"), "cell_size debe ser positivo");
    suite::check(true, "never shown");
}

}  // namespace
