// The field painted offscreen and compared with small committed pictures, in
// the "Dark" and "Light" themes: the scene painted as a frame paints it, then
// the over-painters, then rendered to pixels. Focused fields are painted
// twice, since the scroll of one frame uses the width the previous one stored.
// Regenerate with
//   vossmer/raster/testing/update-goldens.sh
//   vossmer/widgets/text-input/vossmer-text-input-tests 'FieldGolden*'

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include <vossmer-compositor/capas.hpp>
#include <vossmer-compositor/render/rango.hpp>
#include <vossmer-raster-golden/golden.hpp>
#include <vossmer-raster/renderer.hpp>
#include <vossmer-text-input/view.hpp>
#include <vossmer-theme/theme.hpp>

#include "field_fixture.hpp"
#include "view_fixture.hpp"

namespace vossmer::text_input {
namespace {

using testing::FieldMsg;
using testing::wrap;

// The window the field is laid out in and the size of the rendered picture; its 10 px padding on
// each side leaves the field 260 − 20 = 240 px wide.
constexpr float kW = 260.0f;
constexpr float kH = 54.0f;

::testing::AssertionResult matches_golden(const std::string& name, const raster::PixelsView& pixels) {
    // Built on the first call only and shared by every test and both themes: the golden directory,
    // whether an update was requested, and the command to regenerate the pictures.
    static const raster::golden::GoldenFolder folder{
        VOSSMER_TEXT_INPUT_GOLDEN_DIR, raster::golden::update_requested(),
        "vossmer/raster/testing/update-goldens.sh vossmer/widgets/text-input/vossmer-text-input-tests "
        "'FieldGolden*'"};
    // The name already carries the theme suffix, so each theme is compared with its own picture.
    return raster::golden::matches_golden(folder, name, pixels);
}

// The field 240 px wide, 10 px inside a kW × kH window.
compositor::View<FieldMsg> window_with(compositor::View<FieldMsg> field) {
    compositor::View<FieldMsg> root;
    // A fixed-size root, so the layout does not depend on the field's own measured size.
    root.attrs.style.size = {layout::Dimension::length(kW), layout::Dimension::length(kH)};
    const layout::Dimension pad = layout::Dimension::length(10.0f);
    root.attrs.style.padding = {pad, pad, pad, pad};
    std::vector<compositor::View<FieldMsg>> children;
    children.push_back(std::move(field));
    return std::move(root).children(std::move(children));
}

// Each call mounts a fresh tree and lays it out with the text measured. A focused field's
// over-painter also writes into the state's shared cells, so calling this has a lasting effect on
// the state.
raster::Scene paint_frame(compositor::View<FieldMsg> field) {
    text::Typesetter& ts = testing::Laid::typesetter();
    layout::LayoutTree tree;
    const compositor::Mounted<FieldMsg> mounted = compositor::mount(tree, window_with(std::move(field)));
    const compositor::LeafMeasure measure(ts, mounted);
    const compositor::ComputedLayout layout =
        compositor::compute_with_measure_reciclando(tree, mounted.root, kW, kH, measure, std::nullopt);
    raster::Scene scene;
    raster::Affine transform;
    // The range from 0 to the node count paints every mounted node, with an identity transform.
    compositor::rango::paint_range(scene, mounted.nodes, layout, ts, std::nullopt, std::nullopt, 0,
                                   mounted.nodes.size(), transform);
    // The over-painters run after the main pass, so the caret and selection land on top of the
    // text.
    compositor::capas::paint_over_at(scene, mounted.nodes, layout, ts, 0.0f, 0.0f);
    return scene;
}

// Each test runs once per theme name given to INSTANTIATE_TEST_SUITE_P.
class FieldGolden : public ::testing::TestWithParam<const char*> {
  protected:
    theme::Theme theme() const { return *theme::Theme::by_name(GetParam()); }
    // For example, name("text") in the Light run gives "text_Light".
    std::string name(const char* what) const { return std::string(what) + "_" + GetParam(); }

    // The second frame of the field, rendered over the theme's background.
    raster::PixelsView render(const TextInputState& state, bool focused) {
        const TextInputPalette palette = TextInputPalette::from_theme(theme());
        // The view is rebuilt from the same state for each frame, because paint_frame takes the
        // view by value and consumes it.
        const auto build = [&] {
            return text_input_view_full<FieldMsg>(state, "Nombre del concepto", focused, palette, wrap);
        };
        // This scene is thrown away; the pass runs only for what it writes into the state.
        paint_frame(build());
        const raster::Scene scene = paint_frame(build());
        auto pixels =
            renderer_.render_to_pixels(scene, static_cast<std::uint32_t>(kW), static_cast<std::uint32_t>(kH),
                                       to_raster(theme().background));
        // If rendering fails, an empty picture is returned, so the golden comparison fails instead
        // of reading an empty optional.
        EXPECT_TRUE(pixels.has_value());
        return pixels ? *pixels : raster::PixelsView{};
    }

    // The pixels it returns live in the renderer.
    raster::Renderer renderer_;
};

TEST_P(FieldGolden, EmptyWithItsPlaceholder) {
    EXPECT_TRUE(matches_golden(name("placeholder"), render(TextInputState(), false)));
}

TEST_P(FieldGolden, WithText) {
    EXPECT_TRUE(matches_golden(name("text"), render(testing::field_with("Iglesia de San Blas"), false)));
}

TEST_P(FieldGolden, FocusedWithASelection) {
    TextInputState state = testing::field_with("Iglesia de San Blas");
    state.editor.set_caret_at(0, 8);
    state.editor.extend_selection_to(0, 13);
    EXPECT_TRUE(matches_golden(name("selection"), render(state, true)));
}

TEST_P(FieldGolden, Masked) {
    TextInputState state = TextInputState::make_masked();
    // Ten characters, painted as ten bullets.
    state.set_text("contraseña");
    EXPECT_TRUE(matches_golden(name("masked"), render(state, true)));
}

TEST_P(FieldGolden, ScrolledToTheCaretAtTheEnd) {
    const TextInputState state =
        testing::field_with("Un nombre bastante largo para un concepto del mapa que no cabe en la caja");
    EXPECT_TRUE(matches_golden(name("scrolled"), render(state, true)));
}

INSTANTIATE_TEST_SUITE_P(Themes, FieldGolden, ::testing::Values("Dark", "Light"));

}  // namespace
}  // namespace vossmer::text_input
