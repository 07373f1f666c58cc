// The map's gestures and the rename field's edit menu through the runtime,
// headless: the fake windowing back end with its virtual clock, the test GPU
// stack, and an application that shows Florvane's real view and notes the
// messages it gets (with the instant of the loop's clock), applying them only
// where the test asks.

#include <florvane-app/florvane.hpp>
#include <florvane-app/panel.hpp>
#include <florvane-app/panes.hpp>
#include <florvane-app/start.hpp>
#include <vossmer-clipboard/clipboard.hpp>
#include <vossmer-compositor-testing/laid.hpp>
#include <vossmer-ui/eventloop/fake_backend.hpp>
#include <vossmer-ui/redraw/gpu_stack_fake.hpp>
#include <vossmer-ui/redraw/layout_builders.hpp>
#include <vossmer-ui/runtime.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace florvane {
namespace {

using namespace vossmer::ui;

struct Seen {
    Msg message;
    std::chrono::milliseconds at;
};

// Florvane's view over its first model (no periodic tick, no jobs); messages
// are noted, and not applied unless `apply` is set: the view stays the first
// one. `arrange` changes the first model, `observe` sees every applied one.
struct GestureApp {
    using Model = florvane::Model;
    using Msg = florvane::Msg;

    static inline std::vector<Seen> seen;
    static inline bool select_first = false;
    static inline std::function<std::chrono::steady_clock::time_point()> clock;
    static inline std::chrono::steady_clock::time_point start{};
    // Called at every view build: the test moves its virtual clock by a frame,
    // so entry animations (the side panel's tab content) run to their end.
    static inline std::function<void()> frame;
    static inline bool apply = false;
    static inline std::function<void(Model&)> arrange;
    static inline std::function<void(const Model&)> observe;

    static Model init(const AppHandle&) {
        Model model = first_model(std::make_unique<vossmer::clipboard::MemClipboard>());
        if (arrange) arrange(model);
        if (select_first) {
            // The first concept selected, its base point panned to the pane's centre.
            model.selected = 0;
            const std::optional<std::pair<float, float>> anchor = map_press_record(model).anchor;
            if (anchor) model.pan = {-anchor->first, -anchor->second};
        }
        return model;
    }
    static Model update(Model model, Msg message, const AppHandle&) {
        const auto now = clock ? clock() : start;
        seen.push_back({message, std::chrono::duration_cast<std::chrono::milliseconds>(now - start)});
        if (!apply) return model;
        // What the jobs and animations these messages start post goes nowhere:
        // the test's loop, and its back end, end before they would arrive.
        model = Florvane::update(std::move(model), std::move(message), AppHandle::lifted([](Msg) {}));
        if (observe) observe(model);
        return model;
    }
    static vossmer::compositor::View<Msg> view(const Model& model) {
        if (frame) frame();
        return Florvane::view(model);
    }
    static std::optional<vossmer::compositor::View<Msg>> view_overlay(const Model& model) {
        return Florvane::view_overlay(model);
    }
    static std::optional<Msg> on_key(const Model& model, const vossmer::input::KeyEvent& key) {
        return Florvane::on_key(model, key);
    }
    static std::string title() { return Florvane::title(); }
    static std::pair<double, double> window_size() { return Florvane::window_size(); }
};

constexpr WindowId kWindow{1};
// The map pane lies under the titles row (30), the status bar (34) and the
// onboarding bar (30), left of the 240 px side panel: 880 × 626 from (0, 94),
// so its centre is (440, 407).
constexpr double kPaneX = 440.0;
constexpr double kPaneY = 407.0;

constexpr std::chrono::milliseconds kSettled{1000};

struct Harness {
    std::unique_ptr<FakeBackend> owned = std::make_unique<FakeBackend>();
    FakeBackend& fake = *owned;
    FakeGpuStack gpu;
    EventLoop<Msg> loop{std::move(owned)};
    std::unique_ptr<Runtime<GestureApp>> runtime;
    std::chrono::milliseconds last{0};

    explicit Harness(bool select_first) {
        GestureApp::seen.clear();
        GestureApp::select_first = select_first;
        GestureApp::clock = [this] { return fake.now(); };
        GestureApp::start = fake.start();
        GestureApp::frame = [this] { fake.advance(std::chrono::milliseconds(16)); };
        runtime = std::make_unique<Runtime<GestureApp>>(loop.create_proxy(), gpu);
        fake.push(kWindow, OtherWindowEvent{});
    }
    ~Harness() {
        runtime.reset();
        GestureApp::clock = nullptr;
        GestureApp::frame = nullptr;
        GestureApp::select_first = false;
        GestureApp::apply = false;
        GestureApp::arrange = nullptr;
        GestureApp::observe = nullptr;
    }
    // Events `ms` after the window has settled (its entry animations done).
    void at(int ms, std::vector<WindowEvent> events) {
        const std::chrono::milliseconds when = kSettled + std::chrono::milliseconds(ms);
        if (when > last)
            fake.after(when - last);
        else
            fake.next_pass();
        last = std::max(last, when);
        for (WindowEvent& event : events)
            fake.push(kWindow, std::move(event));
    }
    void run() { ASSERT_TRUE(loop.run(*runtime)); }

    template <typename T>
    std::vector<Seen> of() const {
        std::vector<Seen> out;
        for (const Seen& s : GestureApp::seen)
            if (std::holds_alternative<T>(s.message)) out.push_back(s);
        return out;
    }
};

WindowEvent move(double x, double y) {
    return CursorMoved{x, y};
}
WindowEvent press(MouseButton button = MouseButton::Left) {
    return MouseInput{ElementState::Pressed, button};
}
WindowEvent release(MouseButton button = MouseButton::Left) {
    return MouseInput{ElementState::Released, button};
}

TEST(MapGestures, AClickCreatesAtTheReleaseADragDoesNot) {
    {
        SCOPED_TRACE("press and release in place");
        Harness h(false);
        h.at(0, {move(kPaneX, kPaneY + 30), press()});
        h.at(200, {release()});
        h.run();
        const std::vector<Seen> clicks = h.of<msg::CanvasClick>();
        ASSERT_EQ(clicks.size(), 1u);
        EXPECT_EQ(clicks[0].at, kSettled + std::chrono::milliseconds(200));
        const auto& click = std::get<msg::CanvasClick>(clicks[0].message);
        EXPECT_NEAR(click.x, 10.0f, 0.01f);
        EXPECT_NEAR(click.y, 10.0f, 0.01f);
        EXPECT_TRUE(h.of<msg::PanCamera>().empty());
    }
    {
        SCOPED_TRACE("press and a 20-pixel drag");
        Harness h(false);
        h.at(0, {move(kPaneX, kPaneY + 30), press()});
        h.at(50, {move(kPaneX + 10, kPaneY + 30)});
        h.at(100, {move(kPaneX + 20, kPaneY + 30)});
        h.at(200, {release()});
        h.run();
        EXPECT_TRUE(h.of<msg::CanvasClick>().empty());
        float panned = 0.0f;
        for (const Seen& s : h.of<msg::PanCamera>())
            panned += std::get<msg::PanCamera>(s.message).dx;
        EXPECT_FLOAT_EQ(panned, 20.0f);
    }
}

TEST(MapGestures, ADragFromTheSelectedConceptMovesIt) {
    Harness h(true);
    h.at(0, {move(kPaneX + 5, kPaneY), press()});
    h.at(50, {move(kPaneX + 25, kPaneY)});
    h.at(200, {release()});
    h.run();
    EXPECT_TRUE(h.of<msg::CanvasClick>().empty());
    EXPECT_TRUE(h.of<msg::PanCamera>().empty());
    EXPECT_FALSE(h.of<msg::DragConcepto>().empty());
}

TEST(MapGestures, WheelZoomsAndRightClickOpensTheEditMenu) {
    Harness h(false);
    h.at(0, {move(kPaneX, kPaneY), MouseWheel{ScrollUnit::Lines, 0.0, 1.0}});
    h.at(100, {move(300, 200), press(MouseButton::Right)});
    h.at(150, {release(MouseButton::Right)});
    h.run();
    EXPECT_EQ(h.of<msg::ZoomCamera>().size(), 1u);
    const std::vector<Seen> menus = h.of<msg::OpenEditMenu>();
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(std::get<msg::OpenEditMenu>(menus[0].message), (msg::OpenEditMenu{300.0f, 200.0f}));
}

// The first concept selected and its name being renamed, all of it selected,
// the panel's concepts tab scrolled so that the rename field is in the middle
// of the window; the clipboard holds `kPasted`.
constexpr std::string_view kPasted = "Ayllu pegado";

void renaming_all_selected(Model& model) {
    model.clipboard->set(kPasted);
    model.panel_tab = kTabConceptos;
    model.selected = 0;
    model.rename_field.set_text(model.sim.world.conceptos.items.at(0).id);
    model.renaming = true;
    model.rename_target = 0;
    model.rename_field.select_all();
}

// The centre of the first node of `laid` that `pick` accepts.
template <class Pick>
std::optional<std::pair<double, double>> centre_of(const vossmer::compositor::testing::Laid<Msg>& laid,
                                                   Pick pick) {
    for (std::size_t i = 0; i < laid.size(); ++i) {
        if (!pick(laid.node(i))) continue;
        const vossmer::compositor::Rect r = laid.rect(i);
        return std::pair{double(r.x + r.w / 2.0f), double(r.y + r.h / 2.0f)};
    }
    return std::nullopt;
}

bool is_role(const auto& node, vossmer::compositor::Role role) {
    return node.semantics && node.semantics->role == role;
}

// The panel's scroll that puts the rename field in the middle of the window,
// where the field then lies, and the edit menu's "Pegar" row once the menu is
// open at the field: the views the runtime shows, laid out here at the
// window's size.
struct RenamePlaces {
    float scroll = 0.0f;
    std::pair<double, double> field;
    std::pair<double, double> paste;
};

std::optional<RenamePlaces> rename_places() {
    using vossmer::compositor::Role;
    using Laid = vossmer::compositor::testing::Laid<Msg>;
    using vossmer::compositor::testing::Texts;
    const auto [width, height] = Florvane::window_size();
    const auto w = static_cast<float>(width), h = static_cast<float>(height);
    Model model = first_model(std::make_unique<vossmer::clipboard::MemClipboard>());
    renaming_all_selected(model);
    const auto field_at = [&] {
        const Laid laid(Florvane::view(model), w, h, Texts::measured);
        return centre_of(laid, [](const auto& node) { return is_role(node, Role::text_input); });
    };
    const auto unscrolled = field_at();
    if (!unscrolled) return std::nullopt;
    model.panel_scroll = static_cast<float>(unscrolled->second) - h / 2.0f;
    const auto field = field_at();
    if (!field) return std::nullopt;
    model.edit_menu_at = std::pair{static_cast<float>(field->first), static_cast<float>(field->second)};
    const auto overlay = [&] { return Florvane::view_overlay(model).value_or(AppView()); };
    const Laid menu(expand_layout_builders(overlay(), overlay, w, h, Laid::typesetter()), w, h);
    const auto paste = centre_of(menu, [](const auto& node) {
        return is_role(node, Role::menu_item) && node.semantics->label && *node.semantics->label == "Pegar";
    });
    if (!paste) return std::nullopt;
    return RenamePlaces{model.panel_scroll, *field, *paste};
}

// A right click on the rename field opens the edit menu at the pointer and
// keeps the field's selection; the menu's "Pegar" replaces it with the
// clipboard's text, which becomes the concept's name.
TEST(RenameField, RightClickOpensTheEditMenuAndPasteReplacesTheSelection) {
    const std::optional<RenamePlaces> places = rename_places();
    ASSERT_TRUE(places);
    GestureApp::apply = true;
    GestureApp::arrange = [scroll = places->scroll](Model& model) {
        renaming_all_selected(model);
        model.panel_scroll = scroll;
    };
    std::optional<std::pair<float, float>> menu_at;
    bool selection_kept = false;
    std::string field_text;
    std::string name;
    GestureApp::observe = [&](const Model& model) {
        if (model.edit_menu_at && !menu_at) {
            menu_at = model.edit_menu_at;
            selection_kept = model.rename_field.editor.has_selection();
        }
        field_text = model.rename_field.text();
        name = model.sim.world.conceptos.items.at(0).id;
    };
    Harness h(false);
    const auto [fx, fy] = places->field;
    const auto [px, py] = places->paste;
    h.at(0, {move(fx, fy), press(MouseButton::Right)});
    h.at(50, {release(MouseButton::Right)});
    h.at(300, {move(px, py), press()});
    h.at(350, {release()});
    h.run();
    EXPECT_TRUE(h.of<msg::RenameInput>().empty()) << "the field's caret and selection are not touched";
    ASSERT_TRUE(menu_at);
    EXPECT_FLOAT_EQ(menu_at->first, static_cast<float>(fx));
    EXPECT_FLOAT_EQ(menu_at->second, static_cast<float>(fy));
    EXPECT_TRUE(selection_kept);
    EXPECT_EQ(field_text, kPasted);
    EXPECT_EQ(name, kPasted);
}

}  // namespace
}  // namespace florvane
