// The gallery without a window: its keys and messages, presses on its
// mounted trees, and the whole window painted on the CPU in both themes and
// compared with committed pictures. Regenerate them with
// vossmer/raster/testing/update-goldens.sh vossmer/widgets/gallery/vossmer-gallery-tests
// 'Themes/GalleryGolden*'

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vossmer-compositor/capas.hpp>
#include <vossmer-compositor/computed_layout.hpp>
#include <vossmer-compositor/hit.hpp>
#include <vossmer-compositor/medicion.hpp>
#include <vossmer-compositor/montaje.hpp>
#include <vossmer-compositor/render/rango.hpp>
#include <vossmer-raster-golden/golden.hpp>
#include <vossmer-raster/renderer.hpp>
#include <vossmer-text/typesetter.hpp>
#include <vossmer-to-raster/to_raster.hpp>

#include <vossmer-gallery/gallery.hpp>

namespace vossmer::gallery {
namespace {

using context_menu::EditAction;

// Builds a press of a named key and leaves every other field of the event at its default; the
// tests set `released` or `shift` afterwards when they need them.
input::KeyEvent named(input::NamedKey key) {
    input::KeyEvent event;
    event.key = input::Key::named(key);
    return event;
}

// Strips both menus so that `on_key` sends keys to the focused field, as in the "nothing open"
// case of the key table.
Model close_all(Model model) {
    model.bar_open.reset();
    model.context = ContextMenuKind::none;
    return model;
}

// Starts from the initial model so that fields, focus and theme stay as they are at start, and
// replaces only the menu state; a null `bar` means the bar is closed.
Model with_menus(std::optional<std::size_t> bar, ContextMenuKind context) {
    Model model = initial_model();
    model.bar_open = bar;
    model.context = context;
    return model;
}

// Checks that `on_key` answers from the topmost open menu: the context menu first, then the bar,
// then the focused field. The bar cases show three menus: right from 2 wraps to 0 and left from 0
// wraps to 2. While a context menu is open, left, a release and a plain letter all give no
// message.
TEST(GalleryKeys, GoToTheTopmostOpenMenu) {
    input::KeyEvent released = named(input::NamedKey::Escape);
    released.released = true;
    input::KeyEvent letter;
    letter.key = input::Key::character("a");
    letter.text = "a";
    input::KeyEvent shift_tab = named(input::NamedKey::Tab);
    shift_tab.shift = true;
    // An expected `msg` of null means `on_key` produces no message for that key in that state.
    struct Case {
        const char* name;
        Model model;
        input::KeyEvent key;
        std::optional<Msg> msg;
    };
    // Tab from the initially focused text field goes to `empty`, and shift-tab goes back past the
    // first field to `password`, so the focus order is text, empty, password and it wraps at both
    // ends.
    const std::vector<Case> cases{
        {"escape closes the context menu first", with_menus(0, ContextMenuKind::object),
         named(input::NamedKey::Escape), Msg(ContextMenuDismissed{})},
        {"escape then closes the bar", with_menus(0, ContextMenuKind::none), named(input::NamedKey::Escape),
         Msg(MenuBarToggled{std::nullopt})},
        {"down", with_menus(std::nullopt, ContextMenuKind::edit), named(input::NamedKey::ArrowDown),
         Msg(HighlightMoved{1})},
        {"up", with_menus(1, ContextMenuKind::none), named(input::NamedKey::ArrowUp),
         Msg(HighlightMoved{-1})},
        {"enter", with_menus(1, ContextMenuKind::none), named(input::NamedKey::Enter),
         Msg(HighlightChosen{})},
        {"right opens the next menu", with_menus(0, ContextMenuKind::none),
         named(input::NamedKey::ArrowRight), Msg(MenuBarToggled{1})},
        {"right wraps to the first", with_menus(2, ContextMenuKind::none), named(input::NamedKey::ArrowRight),
         Msg(MenuBarToggled{0})},
        {"left wraps to the last", with_menus(0, ContextMenuKind::none), named(input::NamedKey::ArrowLeft),
         Msg(MenuBarToggled{2})},
        {"left over a context menu", with_menus(0, ContextMenuKind::object),
         named(input::NamedKey::ArrowLeft), std::nullopt},
        {"nothing open: keys go to the focused field", with_menus(std::nullopt, ContextMenuKind::none),
         named(input::NamedKey::Escape), Msg(FieldEvent{FieldId::text, named(input::NamedKey::Escape)})},
        {"tab moves the focus on", with_menus(std::nullopt, ContextMenuKind::none),
         named(input::NamedKey::Tab), Msg(FieldFocused{FieldId::empty})},
        {"shift tab moves it back", with_menus(std::nullopt, ContextMenuKind::none), shift_tab,
         Msg(FieldFocused{FieldId::password})},
        {"a release", with_menus(0, ContextMenuKind::object), released, std::nullopt},
        {"a letter", with_menus(0, ContextMenuKind::object), letter, std::nullopt},
    };
    // The trace labels any failed expectation with the case's name, since all cases share one
    // `EXPECT_EQ`.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(on_key(c.model, c.key), c.msg);
    }
}

// The initial model opens with the object context menu shown and the `kExportRow` submenu already
// open, which the two asserts pin down before the steps rely on them.
TEST(GalleryUpdate, ObjectMenuHighlightSubmenuAndChoices) {
    Model model = initial_model();
    ASSERT_EQ(model.context, ContextMenuKind::object);
    ASSERT_EQ(model.submenu, kExportRow);

    // Entering a plain row closes the submenu.
    model = update(std::move(model), ContextRowEntered{false, 0});
    EXPECT_EQ(model.context_highlight, 0);
    EXPECT_EQ(model.submenu, std::nullopt);
    // Down skips the disabled row and the separator; up wraps to the last row.
    model = update(std::move(model), HighlightMoved{1});
    EXPECT_EQ(model.context_highlight, 3);
    model = update(std::move(model), HighlightMoved{-1});
    model = update(std::move(model), HighlightMoved{-1});
    EXPECT_EQ(model.context_highlight, 7);
    // Enter on the submenu parent opens its submenu and keeps the menu open.
    model.context_highlight = static_cast<std::int64_t>(kExportRow);
    model = update(std::move(model), HighlightChosen{});
    EXPECT_EQ(model.submenu, kExportRow);
    EXPECT_EQ(model.context, ContextMenuKind::object);
    // So does a click on it; a plain row would close the menu.
    model.submenu.reset();
    model = update(std::move(model), ContextRowChosen{kExportRow});
    EXPECT_EQ(model.submenu, kExportRow);
    EXPECT_EQ(model.context, ContextMenuKind::object);
    // A submenu row closes the menu and says what was chosen.
    model = update(std::move(model), ContextSubRowChosen{kExportRow, 1});
    EXPECT_EQ(model.context, ContextMenuKind::none);
    EXPECT_EQ(model.submenu, std::nullopt);
    EXPECT_EQ(model.last_event, "Menú: Exportar › Como SVG");
    // The bar is still open: Enter there runs its highlighted command.
    ASSERT_EQ(model.bar_open, 0u);
    model = update(std::move(model), HighlightChosen{});
    EXPECT_EQ(model.bar_open, std::nullopt);
    EXPECT_EQ(model.last_event, "Orden: file.open");
}

// Each case starts from a fresh initial model, whose theme is "Dark". Any bar message resets
// `bar_highlight` to -1. An index past the last of the three menus closes the bar, and the theme
// command both switches the theme and closes the bar.
TEST(GalleryUpdate, MenuBarMessages) {
    struct Case {
        const char* name;
        Msg msg;
        std::optional<std::size_t> open;
        std::string_view theme;
    };
    const std::vector<Case> cases{
        {"another menu", MenuBarToggled{2}, 2, "Dark"},
        {"closed", MenuBarToggled{std::nullopt}, std::nullopt, "Dark"},
        {"past the last menu closes", MenuBarToggled{3}, std::nullopt, "Dark"},
        {"the theme command", MenuCommandChosen{"view.theme"}, std::nullopt, "Light"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Model model = update(initial_model(), c.msg);
        EXPECT_EQ(model.bar_open, c.open);
        EXPECT_EQ(model.bar_highlight, -1);
        EXPECT_EQ(model.theme, c.theme);
    }
    // Opening a menu of the bar closes the context menu.
    EXPECT_EQ(update(initial_model(), MenuBarToggled{1}).context, ContextMenuKind::none);
}

// A secondary click on the text field opens the edit menu at the click's x and closes the bar.
// With an empty clipboard, paste is disabled, so the first step down lands on row 3 ("Cortar") and
// the second on the copy row. Choosing it copies the field's selection, "galería".
TEST(GalleryUpdate, EditMenuWorksOnTheFieldItOpenedOn) {
    Model model = update(initial_model(), FieldEvent{FieldId::text, text_input::SecondaryClick{380, 550}});
    EXPECT_EQ(model.context, ContextMenuKind::edit);
    EXPECT_EQ(model.bar_open, std::nullopt);
    EXPECT_EQ(model.context_x, 380);
    // Nothing copied yet: paste is disabled, the first row down is "Cortar".
    model = update(std::move(model), HighlightMoved{1});
    EXPECT_EQ(model.context_highlight, 3);
    model = update(std::move(model), HighlightMoved{1});
    model = update(std::move(model), HighlightChosen{});
    EXPECT_EQ(model.context, ContextMenuKind::none);
    EXPECT_EQ(model.clipboard, "galería");
    EXPECT_EQ(model.last_event, "Edición: Copiar (hecho)");

    // Select-all followed by paste replaces the whole text with the clipboard. Undo then brings
    // back the original "Hola, galería", which shows that the paste was recorded as one undoable
    // edit.
    model = update(std::move(model), EditActionChosen{EditAction::SelectAll});
    model = update(std::move(model), EditActionChosen{EditAction::Paste});
    EXPECT_EQ(model.fields[0].text(), "galería");
    EXPECT_EQ(model.last_event, "Edición: Pegar (editado)");
    EXPECT_TRUE(field_flags(model, FieldId::text).can_undo);
    model = update(std::move(model), EditActionChosen{EditAction::Undo});
    EXPECT_EQ(model.fields[0].text(), "Hola, galería");

    // The password field: its menu refuses to copy, and so does the message.
    model = update(std::move(model), FieldEvent{FieldId::password, text_input::SecondaryClick{380, 640}});
    EXPECT_EQ(model.edit_target, FieldId::password);
    EXPECT_EQ(model.focused, FieldId::password);
    model = update(std::move(model), EditActionChosen{EditAction::SelectAll});
    const context_menu::EditFlags flags = field_flags(model, FieldId::password);
    EXPECT_TRUE(flags.masked && flags.has_selection);
    EXPECT_EQ(context_menu::edit_menu_action_at(flags, 4), std::nullopt);
    model = update(std::move(model), EditActionChosen{EditAction::Copy});
    EXPECT_EQ(model.clipboard, "galería");
    model = update(std::move(model), EditActionChosen{EditAction::Cut});
    EXPECT_EQ(model.fields[2].text(), "secreto");
}

// `on_key` is checked on a copy with both menus closed, because in the initial model the open
// menus would take the key. `update` then appends "!" to the empty field, and a pointer press on
// another field moves the focus to it.
TEST(GalleryUpdate, FieldsTakeKeysAndPresses) {
    input::KeyEvent bang;
    bang.key = input::Key::character("!");
    bang.text = "!";
    Model model = initial_model();
    model = update(std::move(model), FieldFocused{FieldId::empty});
    ASSERT_EQ(on_key(close_all(model), bang), Msg(FieldEvent{FieldId::empty, bang}));
    model = update(std::move(model), FieldEvent{FieldId::empty, bang});
    EXPECT_EQ(model.fields[1].text(), "!");
    model = update(std::move(model), FieldEvent{FieldId::password, text_input::PointerDown{4}});
    EXPECT_EQ(model.focused, FieldId::password);
}

TEST(GalleryUpdate, SlidersToastsAndButtons) {
    Model model = initial_model();
    // The stored value is not the one sent: 0.25 on slider 1 ends at 0.6. -1 on slider 0 ends at 0
    // rather than going negative, and index 4 is ignored, leaving all four sliders untouched.
    model = update(std::move(model), SliderDragged{1, 0.25f});
    EXPECT_FLOAT_EQ(model.sliders[1], 0.6f);
    model = update(std::move(model), SliderDragged{2, 0.5f});
    EXPECT_EQ(model.sliders[2], 1.0f);
    model = update(std::move(model), SliderDragged{0, -1.0f});
    EXPECT_EQ(model.sliders[0], 0.0f);
    const std::array<float, 4> before = model.sliders;
    model = update(std::move(model), SliderDragged{4, 1.0f});
    EXPECT_EQ(model.sliders, before);

    // Dismissing id 2 removes only that toast. The unknown id 99 changes nothing, so of the four
    // initial toasts, 1, 3 and 4 remain.
    model = update(std::move(model), ToastDismissed{2});
    model = update(std::move(model), ToastDismissed{99});
    std::vector<std::uint64_t> ids;
    for (const controls::Toast& toast : model.toasts)
        ids.push_back(toast.id);
    EXPECT_EQ(ids, (std::vector<std::uint64_t>{1, 3, 4}));

    // A button click records its label in `last_event`. `ThemeSwitched` turns "Dark" into "Light",
    // and `theme_of` resolves the new name to the matching theme.
    model = update(std::move(model), ButtonClicked{"Acento"});
    EXPECT_EQ(model.last_event, "Botón: Acento");
    model = update(std::move(model), ThemeSwitched{});
    EXPECT_EQ(model.theme, "Light");
    EXPECT_EQ(theme_of(model).name, "Light");
}

// A tree mounted and laid out at the window's size as the runtime's frame
// does (texts measured), with the press the runtime would deliver at a point
// (the topmost node with a press handler).
class Mounted {
  public:
    // Mounting has to come first, because the leaf measure reads `mounted_` to size the texts
    // before the layout is computed at the window's size.
    Mounted(compositor::View<Msg> view, text::Typesetter& typesetter) {
        mounted_ = compositor::mount(tree_, std::move(view));
        const compositor::LeafMeasure measure(typesetter, mounted_);
        layout_ = compositor::compute_with_measure_reciclando(tree_, mounted_.root, kWindowWidth,
                                                              kWindowHeight, measure, std::nullopt);
    }
    // The hit test keeps the topmost node that answers `query`. A node with no layout rectangle
    // falls back to an empty rectangle, so local coordinates then equal window coordinates.
    std::optional<Msg> press(float x, float y, compositor::hit::HitQuery query) const {
        const auto hit = compositor::hit::hit_test_pred(mounted_.nodes, layout_, query, x, y);
        if (!hit) return std::nullopt;
        const compositor::MountedNode<Msg>& target = mounted_.nodes.at(*hit);
        const compositor::Rect r = layout_.get(target.layout_node).value_or(compositor::Rect{});
        if (query == compositor::hit::HitQuery::any_press) {
            // A node's fixed `on_click` message wins over its positional handler, which receives
            // the press relative to the node's top left together with the node's size.
            if (target.on_click) return target.on_click;
            if (target.input.on_click_at) return (*target.input.on_click_at)(x - r.x, y - r.y, r.w, r.h);
            return std::nullopt;
        }
        if (target.input.on_right_click_at)
            return (*target.input.on_right_click_at)(x - r.x, y - r.y, r.w, r.h);
        // The screen variant receives window coordinates, which is why a right click on the
        // background at (900, 300) asks for a context menu at exactly (900, 300).
        if (target.input.on_right_click_screen) return (*target.input.on_right_click_screen)(x, y, r.w, r.h);
        return std::nullopt;
    }
    // Read by `paint_frame`, which needs the nodes and rectangles of both trees.
    const compositor::Mounted<Msg>& mounted() const { return mounted_; }
    const compositor::ComputedLayout& layout() const { return layout_; }

  private:
    layout::LayoutTree tree_;
    compositor::Mounted<Msg> mounted_;
    compositor::ComputedLayout layout_;
};

// Checks presses against the base tree and the overlay tree separately, both built from the
// initial model. The theme button's y is 42 + 12 + 15 + 8 + 114 + 15 = 206, the middle of the
// fourth button, since the button pitch is 38 = 30 + 8. In the object menu, the rows lie 32 apart:
// y = 91 is the middle of row 0 and y = 123 the middle of the disabled row 1.
TEST(GalleryPresses, ReachTheWidgetsAndTheMenusAboveThem) {
    const Model model = initial_model();
    text::Typesetter typesetter;
    const Mounted base(view(model), typesetter);
    const Mounted overlay(*view_overlay(model), typesetter);
    using compositor::hit::HitQuery;
    struct Case {
        const char* name;
        const Mounted& tree;
        float x;
        float y;
        HitQuery query;
        std::optional<Msg> msg;
    };
    const std::vector<Case> cases{
        // Buttons panel at (270, 42): heading, then 30-high buttons 8 apart.
        {"the theme button", base, 378, 42 + 12 + 15 + 8 + 3 * 38 + 15, HitQuery::any_press,
         Msg(ThemeSwitched{})},
        {"a right click on the background", base, 900, 300, HitQuery::right_click,
         Msg(ContextMenuRequested{ContextMenuKind::object, 900, 300})},
        // Fields panel at (368, 508): heading, then 34-high fields 8 apart.
        {"a right click on the first field", base, 400, 560, HitQuery::right_click,
         Msg(FieldEvent{FieldId::text, text_input::SecondaryClick{400, 560}})},
        {"a right click on the password field", base, 400, 645, HitQuery::right_click,
         Msg(FieldEvent{FieldId::password, text_input::SecondaryClick{400, 645}})},
        {"a press on the empty field", base, 400, 600, HitQuery::any_press,
         Msg(FieldEvent{FieldId::empty, text_input::PointerDown{20}})},
        {"a closed title", base, 95, 15, HitQuery::any_press, Msg(MenuBarToggled{1})},
        // Object menu at (744, 42): title 26 high, 7 px chrome; its submenu
        // flips to the left of it, level with "Exportar".
        {"an object menu row", overlay, 850, 42 + 7 + 26 + 16, HitQuery::any_press, Msg(ContextRowChosen{0})},
        {"the disabled row absorbs", overlay, 850, 42 + 7 + 26 + 48, HitQuery::any_press, std::nullopt},
        {"a submenu row", overlay, 600, 42 + 7 + 26 + 139 + 32 + 16, HitQuery::any_press,
         Msg(ContextSubRowChosen{kExportRow, 1})},
        {"outside both menus closes the context menu", overlay, 500, 560, HitQuery::any_press,
         Msg(ContextMenuDismissed{})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.tree.press(c.x, c.y, c.query), c.msg);
    }
    // With the context menu closed, the dropdown's backdrop closes the bar.
    const Model bar_only = update(model, ContextMenuDismissed{});
    EXPECT_EQ(Mounted(*view_overlay(bar_only), typesetter).press(500, 560, HitQuery::any_press),
              Msg(MenuBarToggled{std::nullopt}));
    EXPECT_FALSE(view_overlay(update(bar_only, MenuBarToggled{std::nullopt})).has_value());
}

::testing::AssertionResult matches_golden(const std::string& name, const raster::PixelsView& pixels) {
    // Built once for all instantiations. Whether a mismatch rewrites the picture depends on
    // `update_requested()`, and the command string is the one the files' header gives for
    // regenerating them.
    static const raster::golden::GoldenFolder folder{
        VOSSMER_GALLERY_GOLDEN_DIR, raster::golden::update_requested(),
        "vossmer/raster/testing/update-goldens.sh vossmer/widgets/gallery/vossmer-gallery-tests "
        "'Themes/GalleryGolden*'"};
    return raster::golden::matches_golden(folder, name, pixels);
}

// The frame as the runtime composes it: the window's tree, the overlay tree
// over it, then the over-painters (the focused field's selection and caret)
// and over-layers of both, which the runtime draws in a pass of their own.
void paint_frame(raster::Scene& scene, text::Typesetter& typesetter, const Mounted& base,
                 const Mounted& overlay) {
    // Both trees are painted whole, base first, so the overlay covers the window. Only after that
    // does the second loop add over-painters and over-layers, which therefore land above both
    // trees.
    for (const Mounted* tree : {&base, &overlay}) {
        raster::Affine transform;
        compositor::rango::paint_range(scene, tree->mounted().nodes, tree->layout(), typesetter, std::nullopt,
                                       std::nullopt, 0, tree->mounted().nodes.size(), transform);
    }
    for (const Mounted* tree : {&base, &overlay}) {
        (void)compositor::capas::paint_over_at(scene, tree->mounted().nodes, tree->layout(), typesetter, 0,
                                               0);
        (void)compositor::capas::paint_over_layers_at(scene, tree->mounted().nodes, tree->layout(),
                                                      typesetter, std::nullopt, std::nullopt, 0, 0);
    }
}

// Parameterised by the theme name that `initial_model` takes.
class GalleryGolden : public ::testing::TestWithParam<const char*> {};

// The assert catches a theme name that `initial_model` did not take up, which would otherwise
// paint the default theme under the wrong picture name.
TEST_P(GalleryGolden, TheWindowAtStart) {
    const Model model = initial_model(GetParam());
    ASSERT_EQ(model.theme, GetParam());
    raster::Scene scene;
    text::Typesetter typesetter;
    paint_frame(scene, typesetter, Mounted(view(model), typesetter),
                Mounted(*view_overlay(model), typesetter));
    // The picture is rendered at the window's size and cleared to the theme's background. The
    // result is optional because rendering can fail, and the test stops there if it does.
    raster::Renderer renderer;
    const auto pixels = renderer.render_to_pixels(scene, static_cast<std::uint32_t>(kWindowWidth),
                                                  static_cast<std::uint32_t>(kWindowHeight),
                                                  to_raster(theme_of(model).background));
    ASSERT_TRUE(pixels.has_value());
    // The pictures are named "gallery_Dark" and "gallery_Light"; the on-screen test compares its
    // screenshot with "gallery_Dark".
    EXPECT_TRUE(matches_golden(std::string("gallery_") + GetParam(), *pixels));
}

// The instance prefix "Themes" gives the names "Themes/GalleryGolden...", which the filter in the
// regeneration command selects.
INSTANTIATE_TEST_SUITE_P(Themes, GalleryGolden, ::testing::Values("Dark", "Light"));

}  // namespace
}  // namespace vossmer::gallery
