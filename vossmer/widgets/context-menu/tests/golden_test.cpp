// The menus painted over a window-sized background and compared with small
// committed pictures, in the "Dark" and "Light" themes. Regenerate with
// vossmer/raster/testing/update-goldens.sh
//   vossmer/widgets/context-menu/vossmer-context-menu-tests 'MenuGolden*'

#include <string>

#include <gtest/gtest.h>

#include <vossmer-compositor/render/rango.hpp>
#include <vossmer-context-menu/edit_context_menu.hpp>
#include <vossmer-context-menu/menubar.hpp>
#include <vossmer-raster-golden/golden.hpp>
#include <vossmer-raster/renderer.hpp>
#include <vossmer-text/typesetter.hpp>

#include "menu_fixture.hpp"

namespace vossmer::context_menu {
namespace {

using testing::Close;
using testing::Msg;
using testing::PickSub;

::testing::AssertionResult matches_golden(const std::string& name, const raster::PixelsView& pixels) {
    // Built once and shared by every comparison in the process; it takes the golden directory from
    // a build definition, whether an update was requested, and the regeneration command string.
    static const raster::golden::GoldenFolder folder{
        VOSSMER_CONTEXT_MENU_GOLDEN_DIR, raster::golden::update_requested(),
        "vossmer/raster/testing/update-goldens.sh vossmer/widgets/context-menu/vossmer-context-menu-tests "
        "'MenuGolden*'"};
    // Returns an AssertionResult, so EXPECT_TRUE at the call site reports the comparison's
    // message.
    return raster::golden::matches_golden(folder, name, pixels);
}

// The window size in pixels, also passed as the viewport to the menu builders, so menu placement
// is computed for the same area that is rendered.
constexpr float kW = 560.0f;
constexpr float kH = 360.0f;

// The view laid out in a kW × kH window over the theme's background.
raster::PixelsView render(raster::Renderer& renderer, compositor::View<Msg> view, const theme::Theme& theme) {
    // A fresh layout tree per render; the view is mounted, laid out at kW × kH, painted node range
    // 0 to size with an identity transform, then rasterised over the theme's background.
    layout::LayoutTree tree;
    const compositor::Mounted<Msg> mounted = compositor::mount(tree, std::move(view));
    const compositor::ComputedLayout layout = compositor::compute(tree, mounted.root, kW, kH);
    raster::Scene scene;
    text::Typesetter ts;
    raster::Affine transform;
    compositor::rango::paint_range(scene, mounted.nodes, layout, ts, std::nullopt, std::nullopt, 0,
                                   mounted.nodes.size(), transform);
    auto pixels = renderer.render_to_pixels(scene, static_cast<std::uint32_t>(kW),
                                            static_cast<std::uint32_t>(kH), to_raster(theme.background));
    // A failed render records a failure and returns an empty view, so the golden comparison fails
    // instead of the test crashing.
    EXPECT_TRUE(pixels.has_value());
    return pixels ? *pixels : raster::PixelsView{};
}

class MenuGolden : public ::testing::TestWithParam<const char*> {
  protected:
    // The parameter is a theme name and by_name's result is dereferenced, so every instantiated
    // name must be one it knows.
    theme::Theme theme() const { return *theme::Theme::by_name(GetParam()); }
    // Appends the theme to the picture name, for example "edit_menu_Dark".
    std::string name(const char* what) const { return std::string(what) + "_" + GetParam(); }
    // The pixels it returns live in the renderer.
    raster::Renderer renderer_;
};

TEST_P(MenuGolden, EditMenuWithAHighlightedRowAndDisabledRows) {
    // can_redo is not set, so the redo row is drawn disabled next to the separators.
    const EditFlags flags{.has_selection = true, .can_undo = true, .can_paste = true, .has_text = true};
    ContextMenuSpec<Msg> spec = edit_context_menu<Msg>(40, 30, kW, kH, theme(), flags, Msg(Close{}),
                                                       [](EditAction a) { return Msg(testing::Action{a}); });
    // Highlights the fourth row so the golden captures the hover colour.
    spec.hovered = 3;
    EXPECT_TRUE(
        matches_golden(name("edit_menu"),
                       render(renderer_, context_menu_view_ex(spec, ContextMenuOptions<Msg>{}), theme())));
}

TEST_P(MenuGolden, MenuWithACheckedRowIconsGlyphsAndASubmenu) {
    // All-false flags, but spec.items is replaced below, so none of the edit rows are drawn; the
    // title is cleared as well.
    ContextMenuSpec<Msg> spec = edit_context_menu<Msg>(30, 20, kW, kH, theme(), EditFlags{}, Msg(Close{}),
                                                       [](EditAction a) { return Msg(testing::Action{a}); });
    spec.title = std::nullopt;
    ContextMenuItem checked;
    checked.label = "Mostrar rejilla";
    checked.checkmark = true;
    ContextMenuItem unchecked;
    unchecked.label = "Mostrar ejes";
    unchecked.checkmark = false;
    ContextMenuItem icon;
    icon.label = "Guardar";
    icon.icon = "✔";
    icon.shortcut = "Ctrl+S";
    ContextMenuItem glyph;
    glyph.label = "Texto";
    glyph.icon = "Ж";
    ContextMenuItem parent;
    parent.label = "Exportar";
    ContextMenuItem child;
    child.label = "Como PNG";
    // Both children are copies of one row, and the second is relabelled afterwards.
    parent.children = {child, child};
    parent.children[1].label = "Como SVG";
    ContextMenuItem danger;
    danger.label = "Borrar";
    danger.danger = true;
    spec.items = {checked, unchecked, ContextMenuItem::separator_row(), icon, glyph, parent, danger};
    // Row 5 is the "Exportar" parent; hovering it and setting open_submenu to the same index draws
    // its submenu open.
    spec.hovered = 5;
    ContextMenuOptions<Msg> options;
    options.open_submenu = 5;
    // Maps a parent index and a child index into a PickSub message.
    options.on_pick_sub =
        compositor::make_handler<Msg(std::size_t, std::size_t)>([](std::size_t p, std::size_t c) {
            return Msg(PickSub{p, c});
        });
    EXPECT_TRUE(
        matches_golden(name("submenu"), render(renderer_, context_menu_view_ex(spec, options), theme())));
}

TEST_P(MenuGolden, MenuBarWithAnOpenDropdown) {
    const appbus::AppMenu menus = appbus::AppMenu::standard();
    const theme::Theme look = theme();
    // The standard application menu with menu 1 open, so the golden shows that dropdown under its
    // title.
    const MenuBarSpec<Msg> spec{
        .open = 1,
        .menus = menus,
        .theme = look,
        .on_toggle = compositor::make_handler<Msg(std::optional<std::size_t>)>(
            [](std::optional<std::size_t> i) { return Msg(testing::Toggle{i}); }),
        .on_command = compositor::make_handler<Msg(std::string)>(
            [](std::string id) { return Msg(testing::Command{std::move(id)}); }),
        .viewport_w = kW,
        .viewport_h = kH,
        .bar_height = 30.0f,
    };
    EXPECT_TRUE(
        matches_golden(name("menubar"), render(renderer_, *menubar_overlay_core(spec, 0, 1.0f), look)));
}

// Instantiates every golden test for both themes, giving two committed pictures per test.
INSTANTIATE_TEST_SUITE_P(Themes, MenuGolden, ::testing::Values("Dark", "Light"));

}  // namespace
}  // namespace vossmer::context_menu
