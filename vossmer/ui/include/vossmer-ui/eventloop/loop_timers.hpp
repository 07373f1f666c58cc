#pragma once
// The loop timers: the pass the event loop runs before it sleeps fires the
// synthetic key repeat, the long press and the held-back tap that are due,
// applies their messages, and sets how long the loop may sleep. No thread and
// no periodic wake-up serve input timing.

#include <vossmer-ui/app.hpp>
#include <vossmer-ui/apply.hpp>
#include <vossmer-ui/diagnostics/perf.hpp>
#include <vossmer-ui/diagnostics/timing.hpp>
#include <vossmer-ui/eventloop/event_loop.hpp>
#include <vossmer-ui/eventloop/wait.hpp>
#include <vossmer-ui/handle.hpp>
#include <vossmer-ui/input/keys.hpp>
#include <vossmer-ui/redraw/device_loss.hpp>
#include <vossmer-ui/windows/runtime_state.hpp>

#include <optional>
#include <utility>

namespace vossmer::ui {

namespace detail {

// The key repeat: due and not yet armed, it is armed (true: the loop polls,
// so that queued events such as its release run first); due and armed, the
// held press goes to `App::on_key` again, marked as a repeat and with the
// modifiers held now, and the next one is due 40 ms later.
template <App A>
bool fire_key_repeat(RuntimeState<A>& state, const Handle<typename A::Msg>& handle,
                     motion::Clock::time_point now) {
    if (state.platform_repeat || !state.key_repeat || state.key_repeat->deadline > now) return false;
    KeyRepeat& repeat = *state.key_repeat;
    if (!repeat.armed) {
        repeat.armed = true;
        return true;
    }
    const KeyboardInput held = repeat.held;
    repeat.deadline = now + kKeyRepeatInterval;
    repeat.armed = false;
    apply_handler_message(state, handle, A::on_key(*state.model, key_event_of(held, state.modifiers, true)));
    return false;
}

template <App A>
void fire_long_press(RuntimeState<A>& state, const Handle<typename A::Msg>& handle,
                     motion::Clock::time_point now) {
    if (!state.long_press || state.long_press->deadline > now) return;
    const auto resolved = std::move(state.long_press->resolved);
    state.long_press.reset();
    apply_handler_message(state, handle, resolved.run());
}

template <typename Msg>
bool tap_waits_for_deadline(const std::optional<PendingTap<Msg>>& tap) {
    return tap && tap->deadline && tap->released;
}

template <App A>
void fire_pending_tap(RuntimeState<A>& state, const Handle<typename A::Msg>& handle,
                      motion::Clock::time_point now) {
    if (!tap_waits_for_deadline(state.pending_tap) || *state.pending_tap->deadline > now) return;
    auto message = std::move(state.pending_tap->message);
    state.pending_tap.reset();
    apply_handler_message(state, handle, std::move(message));
}

}  // namespace detail

// The pass before the loop sleeps. Without a state it only feeds the
// profiler, and the loop's control flow stays as it was. The first time the
// loop comes to rest after drawing it writes `rest_milestone`.
template <App A>
void about_to_wait(RuntimeState<A>* state, const Handle<typename A::Msg>& handle, ActiveEventLoop& loop) {
    perf::CronometroOtros cronometro;
    if (state == nullptr) return;
    const motion::Clock::time_point now = loop.now();
    const bool armed = detail::fire_key_repeat(*state, handle, now);
    detail::fire_long_press(*state, handle, now);
    detail::fire_pending_tap(*state, handle, now);

    LoopDeadlines deadlines{.repeat_armed_now = armed};
    if (state->long_press) deadlines.long_press = state->long_press->deadline;
    if (state->key_repeat && !state->platform_repeat) deadlines.key_repeat = state->key_repeat->deadline;
    if (detail::tap_waits_for_deadline(state->pending_tap))
        deadlines.pending_tap = state->pending_tap->deadline;
    deadlines.rebuild_retry = rebuild_retry_wait(*state, now);
    loop.set_control_flow(elegir_espera(deadlines));
    if (state->drawn_since_rest && !state->window.redraw_requested()) {
        state->drawn_since_rest = false;
        timing_hito(rest_milestone);
    }
}

}  // namespace vossmer::ui
