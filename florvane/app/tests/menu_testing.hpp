#pragma once
// What the menu, key, scenario and rename tests share: key presses, a start
// model whose plan requests stay quiet, a toast clock that does not sleep, and
// a field by field comparison of two models (a model holds a clipboard and
// cannot be copied or compared whole).

#include <florvane-app/model.hpp>
#include <florvane-app/start.hpp>

#include <suite-testing/temp_env.hpp>
#include <tresk-localize/localize.hpp>
#include <vossmer-clipboard/clipboard.hpp>
#include <vossmer-input/key_event.hpp>
#include <vossmer-motion/animate.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace florvane::testing {

// A toast clock whose sleeps return at once and are recorded.
class InstantClock final : public vossmer::motion::FrameClock {
  public:
    std::chrono::steady_clock::time_point now() override { return std::chrono::steady_clock::now(); }
    void sleep_for(std::chrono::nanoseconds span) override {
        std::scoped_lock lock(mutex_);
        sleeps_.push_back(span);
    }
    std::vector<std::chrono::nanoseconds> sleeps() const {
        std::scoped_lock lock(mutex_);
        return sleeps_;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::chrono::nanoseconds> sleeps_;
};

// A press of a named key, and one of a key that types `text`.
inline vossmer::input::KeyEvent named(vossmer::input::NamedKey key) {
    vossmer::input::KeyEvent event;
    event.key = vossmer::input::Key::named(key);
    return event;
}
inline vossmer::input::KeyEvent typed(std::string text) {
    return vossmer::input::KeyEvent{.key = vossmer::input::Key::character(text), .text = text};
}

// The first model with a `MemClipboard`, in es-PE, with its toasts expiring at
// once and a plan request marked as running, so that no plan job starts.
inline Model quiet_model() {
    Model model = first_model(std::make_unique<vossmer::clipboard::MemClipboard>());
    model.plan_pending = true;
    model.toast_clock = std::make_shared<InstantClock>();
    (void)tresk::set_locale("es-PE");
    return model;
}

// Everything of two models that a message can change, compared field by field.
inline void expect_same_model(const Model& a, const Model& b) {
    EXPECT_EQ(a.sim.world, b.sim.world);
    EXPECT_EQ(a.sim.params, b.sim.params);
    EXPECT_EQ(a.sim.running, b.sim.running);
    EXPECT_EQ(a.sim.rewind, b.sim.rewind);
    EXPECT_EQ(a.sim.ticks, b.sim.ticks);
    EXPECT_EQ(a.sim.epoch, b.sim.epoch);
    EXPECT_EQ(a.sim.seed, b.sim.seed);
    EXPECT_EQ(a.stability.has_value(), b.stability.has_value());
    EXPECT_EQ(a.stability_target, b.stability_target);
    EXPECT_EQ(a.plan_view, b.plan_view);
    EXPECT_EQ(a.plan_pending, b.plan_pending);
    EXPECT_EQ(a.plan_fingerprint, b.plan_fingerprint);
    EXPECT_EQ(a.pan, b.pan);
    EXPECT_EQ(a.sync_relieve, b.sync_relieve);
    EXPECT_EQ(a.mode_3d, b.mode_3d);
    EXPECT_EQ(a.cam_yaw, b.cam_yaw);
    EXPECT_EQ(a.cam_pitch, b.cam_pitch);
    EXPECT_EQ(a.cam_distance, b.cam_distance);
    EXPECT_EQ(a.selected, b.selected);
    EXPECT_EQ(a.renaming, b.renaming);
    EXPECT_EQ(a.rename_target, b.rename_target);
    EXPECT_EQ(a.rename_field.text(), b.rename_field.text());
    EXPECT_EQ(a.rename_field.editor.has_selection(), b.rename_field.editor.has_selection());
    EXPECT_EQ(a.rename_field.editor.undo.undo_len(), b.rename_field.editor.undo.undo_len());
    EXPECT_EQ(a.rename_field.editor.undo.redo_len(), b.rename_field.editor.undo.redo_len());
    EXPECT_EQ(a.clipboard->get(), b.clipboard->get());
    EXPECT_EQ(a.menubar_open, b.menubar_open);
    EXPECT_EQ(a.menubar_hovered, b.menubar_hovered);
    EXPECT_EQ(a.edit_menu_at, b.edit_menu_at);
    EXPECT_EQ(a.edit_menu_hovered, b.edit_menu_hovered);
    ASSERT_EQ(a.toasts.size(), b.toasts.size());
    for (std::size_t i = 0; i < a.toasts.size(); ++i) {
        EXPECT_EQ(a.toasts[i].id, b.toasts[i].id);
        EXPECT_EQ(a.toasts[i].kind, b.toasts[i].kind);
        EXPECT_EQ(a.toasts[i].message, b.toasts[i].message);
    }
    EXPECT_EQ(a.next_toast_id, b.next_toast_id);
    EXPECT_EQ(a.scenario_index, b.scenario_index);
    EXPECT_EQ(a.interacted, b.interacted);
    EXPECT_EQ(a.panel_tab, b.panel_tab);
    EXPECT_EQ(a.panel_scroll, b.panel_scroll);
}

}  // namespace florvane::testing
