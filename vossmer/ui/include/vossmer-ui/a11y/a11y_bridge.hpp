#pragma once
// The accessibility adapter of a window, its three handlers posting each
// request as `UserEvent::Accessibility` with the window's id through their own
// proxy clone, whatever thread the client asks from.

#include <vossmer-ui/eventloop/proxy.hpp>
#include <vossmer-ui/eventloop/user_event.hpp>

#include <vossmer-access/adapter.hpp>

#include <memory>
#include <utility>

namespace vossmer::ui {

namespace detail {

template <class Msg>
struct A11yPoster {
    WindowId window;
    EventLoopProxy<Msg> proxy;
    void post(decltype(AccessibilityRequest::request) request) const {
        // A refused request (the loop has ended) is dropped.
        (void)proxy.send_event(
            UserEvent<Msg>(user_event::Accessibility{AccessibilityRequest{window, std::move(request)}}));
    }
};

template <class Msg>
struct A11yActivation final : access::ActivationHandler {
    explicit A11yActivation(A11yPoster<Msg> p) : poster(std::move(p)) {}
    void request_initial_tree() override { poster.post(AccessibilityRequest::InitialTreeRequested{}); }
    A11yPoster<Msg> poster;
};

template <class Msg>
struct A11yAction final : access::ActionHandler {
    explicit A11yAction(A11yPoster<Msg> p) : poster(std::move(p)) {}
    void do_action(access::ActionRequest request) override {
        poster.post(
            AccessibilityRequest::ActionRequested{request.target, request.action, std::move(request.data)});
    }
    A11yPoster<Msg> poster;
};

template <class Msg>
struct A11yDeactivation final : access::DeactivationHandler {
    explicit A11yDeactivation(A11yPoster<Msg> p) : poster(std::move(p)) {}
    void deactivate_accessibility() override { poster.post(AccessibilityRequest::Deactivated{}); }
    A11yPoster<Msg> poster;
};

}  // namespace detail

// The adapter of `window`; each handler holds its own clone of `proxy`.
template <class Msg>
access::Adapter attach_accessibility(WindowId window, const EventLoopProxy<Msg>& proxy) {
    return access::Adapter(
        std::make_unique<detail::A11yActivation<Msg>>(detail::A11yPoster<Msg>{window, proxy}),
        std::make_unique<detail::A11yAction<Msg>>(detail::A11yPoster<Msg>{window, proxy}),
        std::make_unique<detail::A11yDeactivation<Msg>>(detail::A11yPoster<Msg>{window, proxy}));
}

}  // namespace vossmer::ui
