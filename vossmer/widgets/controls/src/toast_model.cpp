/*
 * Creates toasts of each kind with an absolute expiry time, and maps each kind to its look. The
 * named constructors all go through make, which sets expires_at to now plus ttl. toast_look
 * indexes a table of colours and icons by the kind's numeric value.
 */
#include "vossmer-controls/toast_model.hpp"

#include <array>
#include <cmath>

namespace vossmer::controls {
namespace {

Toast make(ToastKind kind, std::uint64_t id, std::string message, Toast::Clock::duration ttl,
           Toast::Clock::time_point now) {
    Toast toast;
    toast.message = std::move(message);
    // The expiry is stored as a time point, not as a duration.
    toast.expires_at = now + ttl;
    toast.id = id;
    toast.kind = kind;
    return toast;
}

// By kind, in the enumeration's order.
constexpr std::array<ToastLook, 4> kLooks{{
    {theme::rgba8(28, 56, 88, 245), theme::rgba8(180, 220, 250, 255), icons::Icon::info},
    {theme::rgba8(28, 72, 44, 245), theme::rgba8(180, 240, 200, 255), icons::Icon::check},
    {theme::rgba8(88, 64, 20, 245), theme::rgba8(250, 220, 160, 255), icons::Icon::warning},
    {theme::rgba8(96, 32, 32, 245), theme::rgba8(250, 200, 200, 255), icons::Icon::error},
}};

}  // namespace

Toast Toast::info(std::uint64_t id, std::string message, Clock::duration ttl, Clock::time_point now) {
    return make(ToastKind::Info, id, std::move(message), ttl, now);
}

Toast Toast::success(std::uint64_t id, std::string message, Clock::duration ttl, Clock::time_point now) {
    return make(ToastKind::Success, id, std::move(message), ttl, now);
}

Toast Toast::error(std::uint64_t id, std::string message, Clock::duration ttl, Clock::time_point now) {
    return make(ToastKind::Error, id, std::move(message), ttl, now);
}

ToastLook toast_look(ToastKind kind) {
    const auto index = static_cast<std::size_t>(kind);
    // A kind outside the table falls back to the first look instead of reading past the array.
    return index < kLooks.size() ? kLooks[index] : kLooks[0];
}

}  // namespace vossmer::controls
