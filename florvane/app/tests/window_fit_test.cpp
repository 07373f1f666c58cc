// The whole window laid out as the runtime lays it out, without a GPU: the
// screen fixture's model in every tab, with and without a long rename, with
// toasts, every menu of the bar and the edit menu open, at 800 × 500,
// 1120 × 720 and 1600 × 900, in each locale. Every text fits its box, on one
// line where its control holds one, unless a text field scrolls it inside its
// own clip; every node lies inside the window or under a clipping ancestor;
// toasts and open menus lie wholly inside the window.

#include "app_testing.hpp"
#include "screen_fixture.hpp"

#include <florvane-app/app_menu.hpp>
#include <florvane-app/florvane.hpp>
#include <florvane-app/panel.hpp>
#include <tresk-localize/localize.hpp>
#include <vossmer-compositor-testing/laid.hpp>
#include <vossmer-ui/redraw/layout_builders.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace florvane {
namespace {

using vossmer::compositor::Rect;
using vossmer::compositor::Role;
using Laid = vossmer::compositor::testing::Laid<Msg>;

// The painter wraps a text at its box's width plus one pixel, and a line box
// is a whole number of pixels high: rects are compared with a pixel of
// tolerance beyond that.
constexpr float kSlack = 1.0f;
constexpr float kWrapSlack = 1.0f;

struct WindowSize {
    float width;
    float height;
};
constexpr WindowSize kSizes[] = {{800, 500}, {1120, 720}, {1600, 900}};
constexpr const char* kLocales[] = {"es-PE", "en-US", "qu-PE"};

// A name of about 60 characters with a word longer than a list row.
constexpr std::string_view kLongName = "Superintendenciadecomunidadescampesinas del altiplano sureño";

enum class Name : std::uint8_t { as_seeded, long_selected, long_renaming };

// One arrangement of the model.
struct Scene {
    const char* name;
    std::uint8_t tab;
    Name rename = Name::as_seeded;
    PhaseView phase = PhaseView::Mean;
};
constexpr Scene kMundo{"Mundo", kTabMundo};
constexpr Scene kRenaming{"Conceptos, renaming a long name", kTabConceptos, Name::long_renaming};
constexpr Scene kScenes[] = {
    kMundo,
    {"Conceptos", kTabConceptos},
    {"Conceptos, a long name selected", kTabConceptos, Name::long_selected},
    kRenaming,
    {"ψ", kTabPsi},
    {"Lab, σ layer", kTabLab, Name::as_seeded, PhaseView::Sigma},
    {"Lab, Δ layer", kTabLab, Name::as_seeded, PhaseView::Diff},
    {"Vista", kTabVista},
};

// The fixture's model with the laboratory's charts filled and three toasts
// that stay; the seeded names are kept aside for the scenes.
struct Fixture {
    Model model = testing::settled_model({.script = "set lab 200\nset band 200\n"});
    std::string first_name;
    testing::Recorder recorder;

    Fixture() {
        first_name = model.sim.world.conceptos.items.at(0).id;
        const auto now = std::chrono::steady_clock::now();
        model.toast_clock = std::make_shared<testing::StillClock>(now);
        const auto hour = std::chrono::hours(1);
        model.toasts = {vossmer::controls::Toast::success(1, "Pack de usuario guardado", hour, now),
                        vossmer::controls::Toast::error(2, "No hay pack de usuario guardado", hour, now),
                        vossmer::controls::Toast::info(3, "Scenario «mesopotamia» cargado", hour, now)};
        model.phase_lab.reps = 2;
        model.phase_lab.baseline = testing::diagram(2, 0.0f);
        model.phase_lab.current = testing::diagram(2, 2.0f);
    }

    void apply(Msg message) {
        model = Florvane::update(std::move(model), std::move(message), recorder.handle());
    }

    // The model as the scene has it, whatever the scene before left.
    void arrange(const Scene& scene) {
        model.panel_tab = scene.tab;
        model.panel_scroll = 0.0f;
        model.phase_lab.phase_view = scene.phase;
        model.menubar_open.reset();
        model.edit_menu_at.reset();
        apply(msg::EndRename{});
        apply(msg::DeselectConcepto{});
        model.sim.world.conceptos.items.at(0).id = scene.rename == Name::as_seeded ? first_name : kLongName;
        if (scene.rename == Name::as_seeded) return;
        apply(msg::SelectConcepto{0});
        if (scene.rename == Name::long_renaming) apply(msg::RenameConcepto{});
    }
};

// The view as the runtime lays it out: its layout builders expanded for the
// window, texts measured.
template <class Make>
std::unique_ptr<Laid> lay_window(Make&& make, WindowSize size) {
    auto view =
        vossmer::ui::expand_layout_builders(make(), make, size.width, size.height, Laid::typesetter());
    return std::make_unique<Laid>(std::move(view), size.width, size.height,
                                  vossmer::compositor::testing::Texts::measured);
}

std::string describe(const Rect& r) {
    std::ostringstream out;
    out << "(" << r.x << ", " << r.y << ", " << r.w << " × " << r.h << ")";
    return out.str();
}

bool inside(const Rect& inner, const Rect& outer) {
    return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack &&
           inner.x + inner.w <= outer.x + outer.w + kSlack && inner.y + inner.h <= outer.y + outer.h + kSlack;
}

// The parent of every node (none for the root), from the preorder and the
// subtree ends.
std::vector<std::optional<std::size_t>> parents(const Laid& laid) {
    std::vector<std::optional<std::size_t>> out(laid.size());
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < laid.size(); ++i) {
        while (!open.empty() && laid.node(open.back()).subtree_end <= i)
            open.pop_back();
        if (!open.empty()) out[i] = open.back();
        open.push_back(i);
    }
    return out;
}

// What the checks found in one laid-out tree.
struct Findings {
    std::vector<std::string> problems;
    std::vector<std::string> shortened;  // texts that end in an ellipsis
    std::vector<std::string> painted;    // what is shown of each of them
};

// Every text of the tree fits its box: laid out as the painter lays it out,
// it is no wider than the box and no higher than it, and a text of n ≥ 2
// lines has n and a half lines of room in the smallest box around it (its
// own when the text does not size it), so a one-line control holds one line.
// A text field's text scrolls inside the field's clip and is left alone.
// Every node lies inside the window or has a clipping ancestor.
Findings check_tree(const Laid& laid, WindowSize size) {
    Findings found;
    const Rect window{0.0f, 0.0f, size.width, size.height};
    const auto parent = parents(laid);
    const auto ancestors = [&](std::size_t i) {
        std::vector<std::size_t> chain;
        for (auto p = parent[i]; p; p = parent[*p])
            chain.push_back(*p);
        return chain;
    };
    for (std::size_t i = 1; i < laid.size(); ++i) {
        const auto& node = laid.node(i);
        const Rect r = laid.rect(i);
        const std::vector<std::size_t> up = ancestors(i);
        const bool clipped =
            std::any_of(up.begin(), up.end(), [&](std::size_t a) { return laid.node(a).clip; });
        if (!clipped && r.w > 0.0f && r.h > 0.0f && !inside(r, window))
            found.problems.push_back("node " + std::to_string(i) + " " + describe(r) + " leaves the window" +
                                     (node.text ? " «" + node.text->text + "»" : ""));

        if (!node.text || node.text->text.empty()) continue;
        const auto& text = *node.text;
        if (!vossmer::ui::is_plain_text(text)) {
            found.problems.push_back("«" + text.text +
                                     "» has runs or spans, which this check does not lay out");
            continue;
        }
        const bool in_field = std::any_of(up.begin(), up.end(), [&](std::size_t a) {
            const auto& semantics = laid.node(a).semantics;
            return semantics && semantics->role == Role::text_input;
        });
        if (in_field) continue;
        const vossmer::text::Layout painted =
            vossmer::ui::build_selectable_layout(Laid::typesetter(), text, r);
        if (std::string_view(painted.text()) != text.text) {
            found.shortened.push_back(text.text);
            found.painted.emplace_back(painted.text());
        }
        const float line = text.size * text.line_height;
        const std::size_t lines = painted.lines().size();
        const std::string what = "«" + text.text + "» in " + describe(r) + ": ";
        if (painted.width() > r.w + kWrapSlack + kSlack)
            found.problems.push_back(what + std::to_string(painted.width()) + " px wide");
        if (painted.height() > r.h + kSlack)
            found.problems.push_back(what + std::to_string(lines) + " lines, " +
                                     std::to_string(painted.height()) + " px high");
        if (lines < 2) continue;
        float room = std::abs(r.h - painted.height()) > kSlack ? r.h : window.h;
        for (const std::size_t a : up)
            room = std::min(room, laid.rect(a).h);
        if (room < (static_cast<float>(lines) + 0.5f) * line)
            found.problems.push_back(what + std::to_string(lines) + " lines in a control " +
                                     std::to_string(room) + " px high");
    }
    return found;
}

void report(const Findings& found) {
    for (const std::string& problem : found.problems)
        ADD_FAILURE() << problem;
}

class WindowFit : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        before_ = tresk::current_locale();
        fixture_ = std::make_unique<Fixture>();
    }
    static void TearDownTestSuite() {
        fixture_.reset();
        (void)tresk::set_locale(before_);
    }
    static inline std::unique_ptr<Fixture> fixture_;
    static inline std::string before_;
};

TEST_F(WindowFit, EveryTextFitsAndEveryNodeLiesInTheWindow) {
    Fixture& f = *fixture_;
    for (const char* locale : kLocales) {
        ASSERT_TRUE(tresk::set_locale(locale));
        for (const Scene& scene : kScenes) {
            f.arrange(scene);
            for (const WindowSize size : kSizes) {
                SCOPED_TRACE(std::string(locale) + ", " + scene.name + ", " +
                             std::to_string(int(size.width)) + " × " + std::to_string(int(size.height)));
                const auto laid = lay_window([&] { return Florvane::view(f.model); }, size);
                const Findings found = check_tree(*laid, size);
                report(found);
                // A cut name keeps the start of its long first word, not just
                // the row's bullet before "…".
                for (std::size_t i = 0; i < found.shortened.size(); ++i)
                    if (found.shortened[i].find(kLongName.substr(0, 12)) != std::string::npos)
                        EXPECT_NE(found.painted[i].find(kLongName.substr(0, 12)), std::string::npos)
                            << "«" << found.shortened[i] << "» is shown as «" << found.painted[i] << "»";
                // From the window's first size on, only the user's name may be
                // cut short; every text the program writes is shown whole.
                if (size.width < 1120.0f) continue;
                for (const std::string& text : found.shortened)
                    if (text.find(kLongName.substr(0, 12)) == std::string::npos)
                        ADD_FAILURE() << "«" << text << "» is cut short";
            }
        }
    }
}

// The rename field as the window lays it out.
std::optional<Rect> rename_field(const Laid& laid) {
    for (std::size_t i = 0; i < laid.size(); ++i) {
        const auto& semantics = laid.node(i).semantics;
        if (semantics && semantics->role == Role::text_input) return laid.rect(i);
    }
    return std::nullopt;
}

// The panel's rectangle in the window: the clipping node as wide as the panel.
std::optional<Rect> panel_rect(const Laid& laid) {
    for (std::size_t i = 0; i < laid.size(); ++i)
        if (laid.node(i).clip && std::abs(laid.rect(i).w - kPanelWidth) < kSlack) return laid.rect(i);
    return std::nullopt;
}

// The first node whose text begins with `start`.
std::optional<Rect> text_rect(const Laid& laid, std::string_view start) {
    for (std::size_t i = 0; i < laid.size(); ++i)
        if (laid.node(i).text && laid.node(i).text->text.starts_with(start)) return laid.rect(i);
    return std::nullopt;
}

// However the rename is started (the menu, a shortcut or the name's button),
// from whichever tab and scroll, with a short or a long list, the field comes
// into the panel's view at every window size; and with a long list the
// editor's last control can still be scrolled to.
TEST_F(WindowFit, ARenameShowsItsFieldAndTheEditorCanBeScrolledTo) {
    Fixture& f = *fixture_;
    ASSERT_TRUE(tresk::set_locale("es-PE"));
    f.arrange(kMundo);
    const std::vector<Concepto> seeded = f.model.sim.world.conceptos.items;
    ASSERT_FALSE(seeded.empty());
    struct Start {
        const char* name;
        std::uint8_t tab;
        float wheel;  // wheel units scrolled before the rename
    };
    constexpr Start kStarts[] = {
        {"Mundo at its top", kTabMundo, 0.0f},
        {"Mundo scrolled down", kTabMundo, 40.0f},
        {"Conceptos at its top", kTabConceptos, 0.0f},
        {"Conceptos scrolled to its end", kTabConceptos, 1000.0f},
    };
    for (const std::size_t count : {std::size_t{1}, seeded.size(), std::size_t{40}}) {
        for (const Start& start : kStarts) {
            for (const std::size_t selected : {std::size_t{0}, count - 1}) {
                f.arrange(kMundo);
                f.model.sim.world.conceptos.items.clear();
                for (std::size_t i = 0; i < count; ++i)
                    f.model.sim.world.conceptos.items.push_back(seeded[i % seeded.size()]);
                f.apply(msg::SelectConcepto{selected});
                f.apply(msg::SelectPanelTab{start.tab});
                f.apply(msg::ScrollPanel{start.wheel});
                f.apply(msg::RenameConcepto{});
                ASSERT_TRUE(f.model.renaming);
                for (const WindowSize size : kSizes) {
                    SCOPED_TRACE(std::to_string(count) + " concepts, concept " + std::to_string(selected) +
                                 " selected, from " + start.name + ", " + std::to_string(int(size.width)) +
                                 " × " + std::to_string(int(size.height)));
                    const auto laid = lay_window([&] { return Florvane::view(f.model); }, size);
                    const auto panel = panel_rect(*laid);
                    const auto field = rename_field(*laid);
                    ASSERT_TRUE(panel && field);
                    EXPECT_TRUE(inside(*field, *panel) && inside(*field, {0, 0, size.width, size.height}))
                        << "the field at " << describe(*field) << ", the panel at " << describe(*panel);
                    // Where the handler expects it, so that its reveal stays right.
                    EXPECT_NEAR(field->y - panel->y + f.model.panel_scroll, rename_field_top(count), kSlack);
                }
            }
        }
        // The editor's last control within reach of the wheel.
        f.apply(msg::EndRename{});
        f.apply(msg::ScrollPanel{1000.0f});
        for (const WindowSize size : kSizes) {
            SCOPED_TRACE(std::to_string(count) + " concepts scrolled to the end, " +
                         std::to_string(int(size.width)) + " × " + std::to_string(int(size.height)));
            const auto laid = lay_window([&] { return Florvane::view(f.model); }, size);
            const auto last = text_rect(*laid, "◌");
            ASSERT_TRUE(last);
            EXPECT_TRUE(inside(*last, {0, 0, size.width, size.height})) << describe(*last);
        }
    }
}

TEST_F(WindowFit, EveryOpenMenuLiesInTheWindow) {
    Fixture& f = *fixture_;
    const std::size_t menus = app_menu(f.model).menus.size();
    ASSERT_GT(menus, 0u);
    for (const char* locale : kLocales) {
        ASSERT_TRUE(tresk::set_locale(locale));
        for (const WindowSize size : kSizes) {
            const std::string where = std::string(locale) + ", " + std::to_string(int(size.width)) + " × " +
                                      std::to_string(int(size.height));
            f.arrange(kMundo);
            for (std::size_t menu = 0; menu < menus; ++menu) {
                SCOPED_TRACE(where + ", menu " + std::to_string(menu));
                f.model.menubar_open = menu;
                const auto laid = lay_window([&] { return *Florvane::view_overlay(f.model); }, size);
                report(check_tree(*laid, size));
            }
            // The panel scrolled so that the rename field is in the middle of
            // the window, where the user right-clicks it.
            f.arrange(kRenaming);
            const auto field = rename_field(*lay_window([&] { return Florvane::view(f.model); }, size));
            ASSERT_TRUE(field) << where;
            f.model.panel_scroll = std::max(0.0f, field->y + field->h / 2.0f - size.height / 2.0f);
            const auto scrolled = rename_field(*lay_window([&] { return Florvane::view(f.model); }, size));
            ASSERT_TRUE(scrolled) << where;
            const std::pair centre{scrolled->x + scrolled->w / 2.0f, scrolled->y + scrolled->h / 2.0f};
            for (const auto& at : {centre, std::pair{size.width - 1.0f, size.height - 1.0f}}) {
                SCOPED_TRACE(where + ", edit menu at " + std::to_string(at.first) + ", " +
                             std::to_string(at.second));
                f.model.edit_menu_at = at;
                const auto laid = lay_window([&] { return *Florvane::view_overlay(f.model); }, size);
                report(check_tree(*laid, size));
            }
        }
    }
}

}  // namespace
}  // namespace florvane
