#pragma once
// What the phase lab's tests share: the phase handlers applied alone (no plan
// request after them), a sweep's messages applied in the order they arrive,
// the rows of the phase section, and two drawings compared operation by
// operation.

#include <florvane-app/jobs.hpp>
#include <florvane-app/panel.hpp>
#include <vossmer-compositor-testing/scene_ops.hpp>

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <type_traits>
#include <variant>
#include <vector>

#include "app_testing.hpp"
#include "handlers/phase.hpp"
#include "panel_testing.hpp"

namespace florvane::testing {

// The messages the phase handlers take.
using PhaseMsg = std::variant<msg::CyclePhaseX, msg::CyclePhaseY, msg::CyclePhaseOrder, msg::BumpPhaseSteps,
                              msg::BumpPhaseTicks, msg::BumpPhaseReps, msg::TogglePhaseView,
                              msg::TogglePhaseConceptos, msg::FreezeBaseline, msg::ClearBaseline,
                              msg::RunPhaseSweep, msg::PhaseProgress, msg::PhaseMatrixReady>;

template <class M, class... Ms>
constexpr bool one_of(std::variant<Ms...>*) {
    return (std::is_same_v<M, Ms> || ...);
}

// The message through its phase handler; any other message leaves the model
// as it was.
inline Model apply_phase(Model model, const Msg& message, const AppHandle& handle) {
    return std::visit(
        [&]<class M>(const M& m) {
            if constexpr (one_of<M>(static_cast<PhaseMsg*>(nullptr)))
                return on_msg(std::move(model), m, handle);
            else
                return std::move(model);
        },
        message);
}

// Applies the recorder's messages from `next` on, in order, calling `seen`
// after each, until a `PhaseMatrixReady` has been applied.
inline Model apply_until_ready(Model model, const Recorder& recorder, std::size_t& next,
                               const std::function<void(const Model&, const Msg&)>& seen = {}) {
    for (;;) {
        const std::vector<Msg> got = recorder.wait_for(next + 1);
        if (got.size() <= next) return model;  // timed out; the failure is reported
        const Msg& message = got[next++];
        model = apply_phase(std::move(model), message, recorder.handle());
        if (seen) seen(model, message);
        if (std::holds_alternative<msg::PhaseMatrixReady>(message)) return model;
    }
}

// The phase section of `model` laid out in the panel's content column.
inline std::unique_ptr<Laid> lay_section(const Model& model) {
    PanelRows rows;
    append_phase_section(rows, model, model.theme, PanelPalettes::from_theme(model.theme));
    return lay_rows(std::move(rows));
}

// The node after the one showing `text` (the row that follows a label leaf).
inline std::size_t node_after(const Laid& laid, std::string_view text) {
    return find_text(laid, text) + 1;
}

// Two recorded drawings, operation by operation.
inline void expect_same_drawing(const vossmer::raster::Scene& got, const vossmer::raster::Scene& expected) {
    using vossmer::compositor::testing::scene_ops;
    const auto a = scene_ops(got);
    const auto b = scene_ops(expected);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(a[i].kind, b[i].kind);
        EXPECT_EQ(a[i].points, b[i].points);
        EXPECT_EQ(a[i].data, b[i].data);
    }
}

}  // namespace florvane::testing
