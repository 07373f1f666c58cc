#pragma once
// The event type of the UI event loop: an application message or one of the
// runtime's own requests, posted through the loop's proxy from any thread.

#include <vossmer-ui/eventloop/window_event.hpp>

#include <vossmer-access/node.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace vossmer::ui {

// A request of the accessibility bridge for one window: the platform wants
// the whole tree, wants an action done on a node, or stopped listening.
struct AccessibilityRequest {
    struct InitialTreeRequested {
        bool operator==(const InitialTreeRequested&) const = default;
    };
    struct ActionRequested {
        std::uint64_t target = 0;
        access::Action action = access::Action::Click;
        // The action's data, such as the text of a SetValue.
        std::optional<std::string> data;
        bool operator==(const ActionRequested&) const = default;
    };
    struct Deactivated {
        bool operator==(const Deactivated&) const = default;
    };

    WindowId window;
    std::variant<InitialTreeRequested, ActionRequested, Deactivated> request;

    bool operator==(const AccessibilityRequest&) const = default;
};

// The alternatives of `UserEvent`, in their order.
namespace user_event {

template <class Msg>
struct Message {
    Msg message;
    bool operator==(const Message&) const = default;
};
struct Quit {
    bool operator==(const Quit&) const = default;
};
struct OpenWindow {
    std::uint64_t key = 0;
    std::string title;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const OpenWindow&) const = default;
};
struct CloseWindow {
    std::uint64_t key = 0;
    bool operator==(const CloseWindow&) const = default;
};
// Minimise (true) or restore (false) the main window.
struct Minimize {
    bool minimize = true;
    bool operator==(const Minimize&) const = default;
};
// Borderless full screen (true) or windowed (false) for the main window.
struct Fullscreen {
    bool fullscreen = true;
    bool operator==(const Fullscreen&) const = default;
};
// Only wakes the loop.
struct Wake {
    bool operator==(const Wake&) const = default;
};
struct Accessibility {
    AccessibilityRequest request;
    bool operator==(const Accessibility&) const = default;
};
struct FileDropped {
    std::filesystem::path path;
    bool operator==(const FileDropped&) const = default;
};

}  // namespace user_event

template <class Msg>
using UserEvent = std::variant<user_event::Message<Msg>, user_event::Quit, user_event::OpenWindow,
                               user_event::CloseWindow, user_event::Minimize, user_event::Fullscreen,
                               user_event::Wake, user_event::Accessibility, user_event::FileDropped>;

static_assert(std::variant_size_v<UserEvent<int>> == 9);

// The `UserEvent::Msg` alternative holding `message`.
template <class Msg>
UserEvent<Msg> message_event(Msg message) {
    return UserEvent<Msg>(std::in_place_index<0>, user_event::Message<Msg>{std::move(message)});
}

}  // namespace vossmer::ui
