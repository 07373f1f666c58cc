// Copying a payload-free message allocates nothing: views keep copies of the
// messages their nodes send, and the runtime copies them at every delivery.

#include <florvane-app/msg.hpp>

#include <suite-base/alloc_counter.hpp>

#include <gtest/gtest.h>

#include <type_traits>
#include <utility>
#include <vector>

namespace florvane {
namespace {

TEST(MsgAllocations, CopyingAPayloadFreeMessageAllocatesNothing) {
    std::size_t checked = 0;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (
            [&] {
                using M = std::variant_alternative_t<I, Msg>;
                if constexpr (std::is_empty_v<M>) {
                    const Msg message(std::in_place_index<I>);
                    const auto before = suite::testing::thread_counts();
                    Msg copy = message;
                    copy = message;
                    const auto spent = suite::testing::thread_counts() - before;
                    SCOPED_TRACE(name_of(message));
                    EXPECT_EQ(spent.allocations, 0u);
                    ++checked;
                }
            }(),
            ...);
    }
    (std::make_index_sequence<kMsgCount>{});
    EXPECT_EQ(checked, 43u);
}

}  // namespace
}  // namespace florvane
