// The enumeration: its fixed numbers and names.

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "vossmer-icons/icon.hpp"

namespace vossmer::icons {
namespace {

TEST(IconTest, NumbersAndNamesAreFixed) {
    struct Row {
        Icon icon;
        int number;
        std::string_view name;
    };
    // The ends of the list, the four the toasts pick by number, and a few in
    // between whose neighbours are easy to swap.
    const Row rows[] = {
        {Icon::file, 0, "file"},
        {Icon::check, 8, "check"},
        {Icon::chevron_right, 14, "chevron_right"},
        {Icon::info, 17, "info"},
        {Icon::warning, 18, "warning"},
        {Icon::error, 19, "error"},
        {Icon::record, 34, "record"},
        {Icon::copy, 70, "copy"},
        {Icon::move, 71, "move"},
        {Icon::mirror_v, 97, "mirror_v"},
        {Icon::circle, 99, "circle"},
        {Icon::upscale, 116, "upscale"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(static_cast<int>(row.icon), row.number);
        EXPECT_EQ(name(row.icon), row.name);
    }
    static_assert(sizeof(Icon) == 1);
    static_assert(static_cast<std::size_t>(Icon::upscale) + 1 == icon_count);
}

TEST(IconTest, EveryNameIsDistinctSnakeCase) {
    std::set<std::string_view> seen;
    for (std::size_t i = 0; i < icon_count; ++i) {
        const std::string_view n = name(static_cast<Icon>(i));
        SCOPED_TRACE(i);
        ASSERT_FALSE(n.empty());
        EXPECT_TRUE(seen.insert(n).second) << n << " twice";
        for (char c : n)
            EXPECT_TRUE((c >= 'a' && c <= 'z') || c == '_') << n;
    }
}

}  // namespace
}  // namespace vossmer::icons
