// The runtime's accessibility adapter: requests of a client on another thread
// reach the loop as accessibility user events of the window, in order.

#include <vossmer-ui/a11y/a11y_bridge.hpp>
#include <vossmer-ui/eventloop/event_loop.hpp>
#include <vossmer-ui/eventloop/fake_backend.hpp>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace vossmer::ui {
namespace {

// Keeps only the accessibility user events, in the order the loop delivers them; resumed and
// window events are ignored, so `seen` holds exactly what the adapter posted.
struct Collect final : ApplicationHandler<int> {
    void resumed(ActiveEventLoop&) override {}
    void window_event(ActiveEventLoop&, WindowId, WindowEvent) override {}
    void user_event(ActiveEventLoop&, UserEvent<int> event) override {
        if (auto* a11y = std::get_if<user_event::Accessibility>(&event)) seen.push_back(a11y->request);
    }
    std::vector<AccessibilityRequest> seen;
};

TEST(A11yBridge, ClientRequestsArriveInOrderWithTheWindowId) {
    EventLoop<int> loop(std::make_unique<FakeBackend>());
    const WindowId window{1};
    // The adapter posts through a proxy of this loop, so every client request becomes a user event
    // carrying `window`.
    access::Adapter adapter = attach_accessibility<int>(window, loop.create_proxy());
    // The client thread is joined before `run`, so all requests are already queued when the loop
    // starts; the client is destroyed when the lambda ends, and the expected list closes with a
    // Deactivated request after its three requests.
    std::thread([&] {
        access::Client client(adapter.endpoint());
        client.request_initial_tree();
        client.request_action(1002, access::Action::SetValue, "7");
        client.request_action(1003, access::Action::Focus);
    }).join();
    Collect collect;
    ASSERT_TRUE(loop.run(collect));
    using R = AccessibilityRequest;
    // An action sent without a value arrives with std::nullopt, while SetValue keeps its text "7".
    EXPECT_EQ(collect.seen,
              (std::vector<R>{{window, R::InitialTreeRequested{}},
                              {window, R::ActionRequested{1002, access::Action::SetValue, "7"}},
                              {window, R::ActionRequested{1003, access::Action::Focus, std::nullopt}},
                              {window, R::Deactivated{}}}));
}

TEST(A11yBridge, EveryBridgeActionArrivesAsItIs) {
    constexpr access::Action actions[] = {access::Action::Click,    access::Action::Focus,
                                          access::Action::Blur,     access::Action::Collapse,
                                          access::Action::Expand,   access::Action::ScrollIntoView,
                                          access::Action::SetValue, access::Action::Other};
    EventLoop<int> loop(std::make_unique<FakeBackend>());
    const WindowId window{1};
    access::Adapter adapter = attach_accessibility<int>(window, loop.create_proxy());
    std::thread([&] {
        access::Client client(adapter.endpoint());
        // Action i targets node 1000 + i, so each action has its own node id and two swapped
        // actions would show up as a mismatch.
        for (std::size_t i = 0; i < std::size(actions); ++i)
            client.request_action(1000 + i, actions[i]);
    }).join();
    Collect collect;
    ASSERT_TRUE(loop.run(collect));
    using R = AccessibilityRequest;
    std::vector<R> expected;
    for (std::size_t i = 0; i < std::size(actions); ++i)
        expected.push_back({window, R::ActionRequested{1000 + i, actions[i], std::nullopt}});
    expected.push_back({window, R::Deactivated{}});
    EXPECT_EQ(collect.seen, expected);
}

}  // namespace
}  // namespace vossmer::ui
