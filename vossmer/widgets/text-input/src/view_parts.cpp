/*
 * Builds what a text field paints: field_look picks the text, colours, caret column, selection and
 * scroll from the state, and the painters turn those into scene shapes. CaretPainter writes the
 * width it is painted at into the shared box-width cell that TextInputState reads for scrolling,
 * and draws caret and selection inside a band 10 px in from each side. GlossPainter adds a
 * vertical highlight gradient, and the style and shadow helpers size the frame, its padding and a
 * shadow that grows when focused.
 */
#include "vossmer-text-input/view_parts.hpp"

#include <algorithm>
#include <cmath>

#include <suite-base/utf8.hpp>
#include <vossmer-controls/button_look.hpp>
#include <vossmer-controls/shapes.hpp>
#include <vossmer-to-raster/to_raster.hpp>

namespace vossmer::text_input {

namespace {

// A clamp that keeps NaN.
float clamp_keep_nan(float v, float lo, float hi) {
    // NaN fails both comparisons and so passes through unchanged.
    return v < lo ? lo : v > hi ? hi : v;
}

void fill_rect(raster::Scene& scene, const raster::Rect& r, raster::Color color) {
    controls::fill_shape(scene, color, r);
}

}  // namespace

TextInputPalette TextInputPalette::from_theme(const theme::Theme& theme) {
    TextInputPalette p;
    p.background = theme.input;
    p.background_focused = theme.hover;
    p.border = theme.border;
    p.border_focused = theme.accent;
    p.text = theme.text;
    p.placeholder = theme.text_muted;
    p.caret = theme.text;
    p.selection = theme.selection;
    return p;
}

FieldLook field_look(const TextInputState& state, std::string_view placeholder, bool focused,
                     const TextInputPalette& palette) {
    FieldLook look;
    // An empty field shows the placeholder, and shown stays default-constructed.
    look.placeholder_shown = state.is_empty();
    TextInputState::Shown shown;
    if (!look.placeholder_shown) shown = state.shown_text();
    look.display = look.placeholder_shown ? std::string(placeholder) : shown.text;
    look.text_color = to_raster(look.placeholder_shown ? palette.placeholder : palette.text);
    look.fill = to_raster(focused ? palette.background_focused : palette.background);
    look.ring = to_raster(focused ? palette.border_focused : palette.border);
    // An unfocused field keeps the default caret, selection and scroll.
    if (!focused) return look;
    const editor::Buffer& buffer = state.editor.buffer;
    const editor::Cursor& cursor = state.editor.cursor;
    const std::size_t shown_chars = look.placeholder_shown ? 0 : suite::utf8_char_count(look.display);
    // Maps a buffer column into the visible window, clamped to 0 below the window start and to the
    // number of shown characters above it; with start 10 and 20 characters shown, column 35 maps
    // to 20.
    const auto in_shown = [&](std::size_t col) {
        return std::min(col > shown.start ? col - shown.start : 0, shown_chars);
    };
    // Converting the caret to an offset and back normalises it to a position the buffer holds.
    look.caret_col = in_shown(buffer.offset_to_pos(buffer.pos_to_offset(cursor.caret())).col);
    const editor::OffsetRange range = cursor.selection_range(buffer);
    // A selection that collapses after clamping, such as one wholly left of the window, draws
    // nothing.
    if (range.start < range.end && in_shown(range.start) < in_shown(range.end))
        look.selection = ColumnRange{in_shown(range.start), in_shown(range.end)};
    look.scroll = state.scroll_x(shown);
    return look;
}

float GlossPainter::top_alpha() const {
    // Darker fills get a stronger highlight: luminance 0 gives 0.16, luminance 1 gives 0.06, and
    // the result is capped at 0.18.
    return std::fmin((1.0f - controls::luminance(fill)) * 0.1f + 0.06f, 0.18f);
}

void GlossPainter::operator()(raster::Scene& scene, text::Typesetter&, const compositor::Rect& rect) const {
    if (!controls::has_area(rect.w, rect.h)) return;
    // White at the top fades to clear halfway down and ends in a faint dark at the bottom, filled
    // within the fitted rounded rectangle.
    const raster::Gradient gradient =
        controls::linear_gradient({rect.x, rect.y}, {rect.x, rect.y + rect.h},
                                  {raster::ColorStop::srgb(0.0f, {1.0f, 1.0f, 1.0f, top_alpha()}),
                                   raster::ColorStop::srgb(0.5f, {1.0f, 1.0f, 1.0f, 0.0f}),
                                   raster::ColorStop::srgb(1.0f, {0.0f, 0.0f, 0.0f, 20.0f / 255.0f})});
    controls::fill_shape(scene, gradient,
                         controls::fitted_rounded_rect(rect.x, rect.y, rect.w, rect.h, radius));
}

FieldMarks CaretPainter::marks(text::Typesetter& typesetter, const compositor::Rect& rect) const {
    FieldMarks out;
    const float left = rect.x + 10.0f;
    const float right = rect.x + rect.w - 10.0f;
    // A box narrower than the 20 px of side padding, or one with a NaN size, yields no marks.
    if (!(right >= left)) return out;
    const float origin = left - scroll;
    const Metricas defaults;
    const auto x_of = [&](std::size_t n) {
        // Positions are measured from the scrolled origin and kept inside the band.
        return clamp_keep_nan(origin + measure_prefix(typesetter, display, n, defaults), left, right);
    };
    if (selection) {
        const float a = x_of(selection->start);
        const float b = x_of(selection->end);
        // The selection is a 16 px band centred vertically: in a box at y 0 that is 34 high, it
        // spans 9 to 25.
        const float top = rect.y + (rect.h - 16.0f) / 2.0f;
        if (a < b) out.selection = raster::Rect{a, top, b, top + 16.0f};
    }
    if (show_caret) {
        const float cx = x_of(caret_col);
        const float mid = rect.y + rect.h / 2.0f;
        // The caret is 1.5 px wide and 16 px high, centred on the vertical middle.
        out.caret = raster::Rect{cx, mid - 8.0f, cx + 1.5f, mid + 8.0f};
    }
    return out;
}

void CaretPainter::operator()(raster::Scene& scene, text::Typesetter& typesetter,
                              const compositor::Rect& rect) const {
    // Stores the painted width before measuring, so the state's next scroll_for sees the current
    // box width.
    ancho_caja->store(rect.w, std::memory_order_relaxed);
    const FieldMarks m = marks(typesetter, rect);
    if (m.selection) fill_rect(scene, *m.selection, selection_color.with_alpha(0.4f));
    if (m.caret) fill_rect(scene, *m.caret, caret_color);
}

layout::Style outer_style(bool focused) {
    layout::Style s;
    s.size = {layout::Dimension::percent(1.0f), layout::Dimension::length(34.0f)};
    // The padding is the frame thickness: 2 px when focused, 1 px otherwise.
    const layout::Dimension pad = layout::Dimension::length(focused ? 2.0f : 1.0f);
    s.padding = {pad, pad, pad, pad};
    return s;
}

layout::Style inner_style() {
    layout::Style s;
    s.size = {layout::Dimension::percent(1.0f), layout::Dimension::percent(1.0f)};
    const layout::Dimension zero = layout::Dimension::length(0.0f);
    const layout::Dimension ten = layout::Dimension::length(10.0f);
    s.padding = {zero, ten, zero, ten};
    s.flex_direction = layout::FlexDirection::row;
    s.align_items = layout::AlignItems::center;
    return s;
}

layout::Style text_style() {
    layout::Style s;
    s.size = {layout::Dimension::percent(1.0f), layout::Dimension::automatic()};
    return s;
}

std::optional<compositor::ShadowSpec> field_shadow(const TextInputPalette& palette, bool focused) {
    if (!palette.gloss) return std::nullopt;
    // Focus raises the alpha by 16, capped at 255, so 40 becomes 56, and makes the blur 1.5 times
    // wider.
    const int alpha = focused ? std::min(palette.shadow_alpha + 16, 255) : palette.shadow_alpha;
    return compositor::ShadowSpec{
        .color = {0.0f, 0.0f, 0.0f, static_cast<float>(alpha) / 255.0f},
        .blur = focused ? palette.shadow_blur * 1.5 : palette.shadow_blur,
        .offset_x = 0.0,
        .offset_y = palette.shadow_offset_y,
        .spread = -1.0,
    };
}

}  // namespace vossmer::text_input
