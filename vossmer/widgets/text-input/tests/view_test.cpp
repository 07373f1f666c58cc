// The field's view as a laid-out tree: what it shows, its colours and
// accessibility, its painters run over their rects, and its handlers called
// the way the runtime calls them.

#include <gtest/gtest.h>

#include <vossmer-text-input/view.hpp>

#include "field_fixture.hpp"
#include "view_fixture.hpp"

namespace vossmer::text_input {
namespace {

using testing::field_with;
using testing::FieldMsg;
using testing::Laid;
using testing::wrap;

// The field's width. Its height, 34, is given in laid.
constexpr float kW = 240.0f;
const TextInputPalette kPalette;

Laid laid(const TextInputState& state, bool focused, std::string_view placeholder = "Nombre",
          const TextInputPalette& palette = kPalette) {
    return Laid(text_input_view_full<FieldMsg>(state, placeholder, focused, palette, wrap), kW, 34.0f);
}

const CaretPainter* caret_painter(const Laid& view) {
    // The caret painter is the inner layer's over-painter. The result is null when there is no
    // over-painter or when it holds another type.
    const compositor::Painter& painter = view.node(Laid::inner).rare().over_painter;
    return painter ? painter->target<CaretPainter>() : nullptr;
}

std::string description_of(const compositor::NodeBase& node) {
    return node.semantics && node.semantics->description ? *node.semantics->description : "<none>";
}
std::string value_of(const compositor::NodeBase& node) {
    return node.semantics && node.semantics->value ? *node.semantics->value : "<none>";
}

// The caret's x for `n` characters of `display` in a layer at `left` − 10.
float caret_x(const compositor::Rect& layer, std::string_view display, std::size_t n, float scroll = 0.0f) {
    // Marks start 10 px inside the layer; the scroll shifts them left by its own amount.
    return layer.x + 10.0f - scroll + measure_prefix(Laid::typesetter(), display, n, Metricas{});
}

TEST(TextFieldViewTest, PlaceholderWhenEmptyAlsoFocused) {
    const TextInputState state;
    for (const bool focused : {false, true}) {
        SCOPED_TRACE(focused ? "focused" : "unfocused");
        const Laid view = laid(state, focused);
        // Four nodes: window, outer box, inner layer and text.
        ASSERT_EQ(view.size(), 4u);
        const compositor::TextSpec& text = *view.node(Laid::text).text;
        // The placeholder text is shown whether or not the field is focused, in the placeholder
        // colour.
        EXPECT_EQ(text.text, "Nombre");
        EXPECT_EQ(text.color, to_raster(kPalette.placeholder));
        EXPECT_EQ(text.size, 13.0f);
        EXPECT_TRUE(text.nowrap);
        // An empty field describes itself with the placeholder and has an empty value.
        EXPECT_EQ(description_of(view.node(Laid::outer)), "Nombre");
        EXPECT_EQ(value_of(view.node(Laid::outer)), "");
        EXPECT_EQ(view.node(Laid::outer).semantics->role, compositor::Role::text_input);
        EXPECT_EQ(view.node(Laid::outer).rare().cursor, compositor::Cursor::text);
        const CaretPainter* painter = caret_painter(view);
        // Only a focused field gets a caret painter.
        ASSERT_EQ(painter != nullptr, focused);
        if (!focused) continue;
        const compositor::Rect layer = view.rect(Laid::inner);
        const FieldMarks marks = painter->marks(Laid::typesetter(), layer);
        ASSERT_TRUE(marks.caret);
        // On an empty field, the caret stands at column 0, 10 px inside the layer, and nothing is
        // selected.
        EXPECT_FLOAT_EQ(marks.caret->x0, layer.x + 10.0f);
        EXPECT_FALSE(marks.selection);
    }
    const Laid with_text = laid(field_with("Ana"), false);
    // With text, the description is empty, the value is the text, and the text colour replaces the
    // placeholder's.
    EXPECT_EQ(description_of(with_text.node(Laid::outer)), "");
    EXPECT_EQ(value_of(with_text.node(Laid::outer)), "Ana");
    EXPECT_EQ(with_text.node(Laid::text).text->color, to_raster(kPalette.text));
}

TEST(TextFieldViewTest, MaskedFieldShowsAndMeasuresBullets) {
    TextInputState state = TextInputState::make_masked();
    state.set_text("abc");
    state.editor.set_caret_at(0, 1);
    state.editor.extend_selection_to(0, 3);
    const Laid view = laid(state, true);
    // The text node shows bullets, and the value stays empty, so the hidden text never reaches the
    // accessibility value.
    EXPECT_EQ(view.node(Laid::text).text->text, "•••");
    EXPECT_EQ(value_of(view.node(Laid::outer)), "");
    const compositor::Rect layer = view.rect(Laid::inner);
    const FieldMarks marks = caret_painter(view)->marks(Laid::typesetter(), layer);
    ASSERT_TRUE(marks.selection && marks.caret);
    // The selection 1 to 3 and the caret are measured on the bullets.
    EXPECT_FLOAT_EQ(marks.selection->x0, caret_x(layer, "•••", 1));
    EXPECT_FLOAT_EQ(marks.selection->x1, caret_x(layer, "•••", 3));
    EXPECT_FLOAT_EQ(marks.caret->x0, caret_x(layer, "•••", 3));
}

TEST(TextFieldViewTest, UnfocusedFieldHasNoOverPainterAndNoScroll) {
    TextInputState state = field_with(std::string(80, 'm'));
    state.ancho_caja->store(kW - 2.0f);
    // The stored width makes the scroll positive, yet the unfocused view below applies no
    // transform: only a focused field scrolls.
    ASSERT_GT(state.scroll_x(state.display_text()), 0.0f);
    const Laid view = laid(state, false);
    EXPECT_EQ(caret_painter(view), nullptr);
    EXPECT_EQ(view.node(Laid::text).rare().transform, std::nullopt);
    EXPECT_EQ(view.node(Laid::outer).background, to_raster(kPalette.border));
    EXPECT_EQ(view.node(Laid::inner).background, to_raster(kPalette.background));
    // Unfocused, the border is 1 px, so the inner layer is 240 − 2 wide, with radii 8 and 7 and
    // its contents clipped.
    EXPECT_EQ(view.rect(Laid::inner).x - view.rect(Laid::outer).x, 1.0f);
    EXPECT_EQ(view.rect(Laid::inner).w, kW - 2.0f);
    EXPECT_EQ(view.node(Laid::outer).radius, 8.0);
    EXPECT_EQ(view.node(Laid::inner).radius, 7.0);
    EXPECT_TRUE(view.node(Laid::inner).clip);
}

TEST(TextFieldViewTest, FocusedWideTextIsShiftedAndItsMarksStayInside) {
    const std::string text(80, 'm');
    TextInputState state = field_with(text);
    // The first frame paints with no scroll and stores the layer's width.
    const Laid first = laid(state, true);
    raster::Scene scene;
    (*first.node(Laid::inner).rare().over_painter)(scene, Laid::typesetter(), first.rect(Laid::inner));
    // Focused, the border is 2 px on each side, so 240 − 4 = 236.
    EXPECT_EQ(state.ancho_caja->load(), kW - 4.0f);
    EXPECT_EQ(first.rect(Laid::inner).x - first.rect(Laid::outer).x, 2.0f);
    EXPECT_EQ(first.node(Laid::outer).background, to_raster(kPalette.border_focused));
    EXPECT_EQ(first.node(Laid::inner).background, to_raster(kPalette.background_focused));

    // With anchor 0, the selection starts far left of the visible part, and the marks are expected
    // to be clipped to the 10 px insets.
    for (const std::size_t anchor : {0u, 70u}) {
        SCOPED_TRACE(anchor);
        state.editor.set_caret_at(0, anchor);
        state.editor.extend_selection_to(0, 75);
        const float scroll = state.scroll_x(text);
        ASSERT_GT(scroll, 0.0f);
        const Laid view = laid(state, true);
        // The text node is shifted left by the same scroll that the marks use.
        EXPECT_EQ(view.node(Laid::text).rare().transform, raster::Affine::translate(-scroll, 0.0));
        const compositor::Rect layer = view.rect(Laid::inner);
        const FieldMarks marks = caret_painter(view)->marks(Laid::typesetter(), layer);
        ASSERT_TRUE(marks.selection && marks.caret);
        const double left = layer.x + 10.0, right = layer.x + layer.w - 10.0;
        EXPECT_GE(marks.selection->x0, left);
        EXPECT_LE(marks.selection->x1, right);
        EXPECT_GE(marks.caret->x0, left);
        EXPECT_LE(marks.caret->x0, right);
        // The caret stands at column 75, minus the scroll. It is 16 px tall and 1.5 px wide.
        EXPECT_FLOAT_EQ(marks.caret->x0, caret_x(layer, text, 75, scroll));
        EXPECT_FLOAT_EQ(marks.caret->y1 - marks.caret->y0, 16.0f);
        EXPECT_FLOAT_EQ(marks.caret->x1 - marks.caret->x0, 1.5f);
        // Selection and caret are two fills.
        raster::Scene painted;
        (*view.node(Laid::inner).rare().over_painter)(painted, Laid::typesetter(), layer);
        // Exactly two draw tags: one fill for the selection and one for the caret.
        EXPECT_EQ(painted.encoding().draw_tags.size(), 2u);
    }
}

TEST(TextFieldViewTest, NarrowFieldPaintsNoMarksButStoresItsWidth) {
    TextInputState state = field_with("abc");
    state.select_all();
    const Laid view = laid(state, true);
    // A layer only 15 px wide leaves no room inside its 10 px insets on both sides, so no caret is
    // placed.
    const compositor::Rect narrow{5.0f, 0.0f, 15.0f, 30.0f};
    EXPECT_FALSE(caret_painter(view)->marks(Laid::typesetter(), narrow).caret);
    raster::Scene scene;
    (*view.node(Laid::inner).rare().over_painter)(scene, Laid::typesetter(), narrow);
    EXPECT_TRUE(scene.encoding().draw_tags.empty());
    // The painter still stores the width it was given, even though it paints nothing.
    EXPECT_EQ(state.ancho_caja->load(), 15.0f);
}

TEST(TextFieldViewTest, GlossOffDropsTheShadowAndTheGradient) {
    const TextInputState state = field_with("a");
    const Laid glossy = laid(state, true);
    const auto& shadow = glossy.node(Laid::outer).rare().shadow;
    ASSERT_TRUE(shadow);
    // The focused shadow alpha is 60/255 and the unfocused one is 44/255.
    EXPECT_FLOAT_EQ(shadow->color.a, 60.0f / 255.0f);
    EXPECT_EQ(shadow->blur, 6.0);
    EXPECT_EQ(shadow->offset_y, 1.5);
    EXPECT_EQ(shadow->spread, -1.0);
    EXPECT_FLOAT_EQ(laid(state, false).node(Laid::outer).rare().shadow->color.a, 44.0f / 255.0f);
    // With gloss on, the inner layer's painter is a GlossPainter filled with the focused
    // background.
    const GlossPainter* gloss = glossy.node(Laid::inner).painter->target<GlossPainter>();
    ASSERT_NE(gloss, nullptr);
    EXPECT_EQ(gloss->fill, kPalette.background_focused);
    const auto top_alpha = [](theme::Rgba fill) { return GlossPainter{7.0, fill}.top_alpha(); };
    // The three cases lie on a line from 0.16 for black to 0.06 for white, so mid grey gives 0.11.
    EXPECT_FLOAT_EQ(top_alpha({0, 0, 0, 1}), 0.16f);
    EXPECT_FLOAT_EQ(top_alpha({1, 1, 1, 1}), 0.06f);
    EXPECT_FLOAT_EQ(top_alpha({0.5f, 0.5f, 0.5f, 1}), 0.11f);

    TextInputPalette flat = kPalette;
    flat.gloss = false;
    const Laid plain = laid(state, true, "Nombre", flat);
    // With gloss off there is no shadow and no inner painter, while the caret painter and the text
    // stay.
    EXPECT_FALSE(plain.node(Laid::outer).rare().shadow);
    EXPECT_EQ(plain.node(Laid::inner).painter, nullptr);
    EXPECT_NE(caret_painter(plain), nullptr);
    EXPECT_EQ(plain.node(Laid::text).text->text, "a");
}

TEST(TextFieldViewTest, CaretAfterATrailingSpaceStandsAfterIt) {
    const TextInputState state = field_with("ab ");
    const Laid view = laid(state, true);
    const compositor::Rect layer = view.rect(Laid::inner);
    const FieldMarks marks = caret_painter(view)->marks(Laid::typesetter(), layer);
    ASSERT_TRUE(marks.caret);
    // The caret is placed past "ab" by more than 1 px, so the trailing space is counted.
    EXPECT_GT(marks.caret->x0, layer.x + 10.0f + ancho_con_ts(Laid::typesetter(), "ab") + 1.0f);
    // Painting agrees with hit testing: the caret's x maps back to column 3.
    TextInputState measured = state;
    measured.ancho_caja->store(layer.w);
    // The marks use a 10 px inset and col_at_x subtracts 11, so the caret's offset from the layer
    // plus 1 is the local x that col_at_x expects.
    EXPECT_EQ(measured.col_at_x(static_cast<float>(marks.caret->x0) - layer.x + 1.0f), 3u);
}

TEST(TextFieldViewTest, HandlersReportWhatTheRuntimeGives) {
    const Laid view = laid(field_with("abc"), true);
    const auto& input = view.node(Laid::outer).input;
    // The runtime passes the local point and the box size; the message keeps only the x.
    EXPECT_EQ((*input.on_click_at)(17.0f, 9.0f, kW, 34.0f), wrap(PointerDown{17.0f}));

    // A press at x 17, then three moves and the end, as the runtime reports a
    // drag: movement since the previous event and the same press point.
    std::vector<FieldMsg> sent;
    for (const float dx : {4.0f, 6.0f, -3.0f})
        sent.push_back(*(*input.on_drag_at)(false, dx, 1.0f, 17.0f, 9.0f));
    // The call with the end flag set becomes PointerUp.
    sent.push_back(*(*input.on_drag_at)(true, 0.0f, 0.0f, 17.0f, 9.0f));
    const std::vector<FieldMsg> expected{wrap(PointerDrag{17.0f, 4.0f}), wrap(PointerDrag{17.0f, 6.0f}),
                                         wrap(PointerDrag{17.0f, -3.0f}), wrap(PointerUp{})};
    EXPECT_EQ(sent, expected);

    // The messages fed back to the state select from the press to x 24.
    TextInputState state = field_with("abcdef");
    vossmer::clipboard::NullClipboard clip;
    state.handle_at(std::get<PointerDrag>(sent[0].event), clip, testing::at_ms(0));
    state.handle_at(std::get<PointerDrag>(sent[1].event), clip, testing::at_ms(1));
    state.handle_at(std::get<PointerDrag>(sent[2].event), clip, testing::at_ms(2));
    // 17 + 4 + 6 − 3 = 24, the running x after the three moves.
    EXPECT_EQ(state.arrastre.first, 24.0f);
    EXPECT_EQ(state.editor.cursor.col, state.col_at_x(24.0f));

    // A right click is reported in screen coordinates, which the message keeps.
    EXPECT_EQ((*input.on_right_click_screen)(400.0f, 300.0f, kW, 34.0f),
              wrap(SecondaryClick{400.0f, 300.0f}));
    // Only the _at and _screen handlers are set; the plain drag and the local right-click handler
    // stay empty.
    EXPECT_FALSE(input.on_drag);
    EXPECT_FALSE(input.on_right_click_at);
}

}  // namespace
}  // namespace vossmer::text_input
