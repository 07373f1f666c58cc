#pragma once
// A toast: a short notification the application keeps in its model until its
// dismiss message arrives, with the colours and icon of each kind and the
// stack's sizes. The views are in toast.hpp.

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <vossmer-icons/icon.hpp>
#include <vossmer-theme/theme.hpp>

namespace vossmer::controls {

enum class ToastKind : std::uint8_t { Info = 0, Success = 1, Warning = 2, Error = 3 };

struct Toast {
    using Clock = std::chrono::steady_clock;

    std::string message;
    // (label, command) pairs; the constructors leave it empty and the stack
    // does not show it.
    std::vector<std::pair<std::string, std::string>> actions;
    // Creation time plus the time to live; the widget never reads it, expiry
    // is the caller's business.
    Clock::time_point expires_at;
    // Also the animation key, so unique among live toasts.
    std::uint64_t id = 0;
    ToastKind kind = ToastKind::Info;

    // A toast of that kind expiring `ttl` after `now` (the clock's current
    // time when not given). There is no constructor for a warning.
    static Toast info(std::uint64_t id, std::string message, Clock::duration ttl,
                      Clock::time_point now = Clock::now());
    static Toast success(std::uint64_t id, std::string message, Clock::duration ttl,
                         Clock::time_point now = Clock::now());
    static Toast error(std::uint64_t id, std::string message, Clock::duration ttl,
                       Clock::time_point now = Clock::now());
};

// How a kind looks: the card's background (alpha 245/255), the accent of its
// stripe, icon and text (opaque), and its icon.
struct ToastLook {
    theme::Rgba card;
    theme::Rgba accent;
    icons::Icon icon = icons::Icon::info;
};

ToastLook toast_look(ToastKind kind);

// The stack's sizes: cards 320 × 44 with 8 between them, the column 16 px
// from the window's edges.
inline constexpr float kToastWidth = 320.0f;
inline constexpr float kToastHeight = 44.0f;
inline constexpr float kToastGap = 8.0f;
inline constexpr float kToastMargin = 16.0f;

}  // namespace vossmer::controls
