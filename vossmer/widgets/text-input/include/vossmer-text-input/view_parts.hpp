#pragma once
// The parts of the text field's view that do not depend on the message type,
// compiled once: its palette, what it reads of the state for one frame, the
// gloss painter of the inner layer and the over-painter that draws selection
// and caret. view.hpp assembles them into a view.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <vossmer-compositor/decoration.hpp>
#include <vossmer-compositor/rect.hpp>
#include <vossmer-layout/style.hpp>
#include <vossmer-raster/paint.hpp>
#include <vossmer-raster/scene.hpp>
#include <vossmer-theme/theme.hpp>

#include "vossmer-text-input/state.hpp"

namespace vossmer::text {
class Typesetter;
}

namespace vossmer::text_input {

// The colours and sizes of the field. A value-initialised palette holds the
// defaults.
struct TextInputPalette {
    theme::Rgba background = theme::rgb8(16, 20, 28);
    theme::Rgba background_focused = theme::rgb8(20, 26, 38);
    // The outer box, seen as the ring around the inner layer.
    theme::Rgba border = theme::rgb8(46, 54, 70);
    theme::Rgba border_focused = theme::rgb8(110, 140, 220);
    theme::Rgba text = theme::rgb8(214, 222, 232);
    theme::Rgba placeholder = theme::rgb8(95, 105, 122);
    theme::Rgba caret = theme::rgb8(214, 222, 232);
    // Painted at alpha 0.4 whatever its own.
    theme::Rgba selection = theme::rgb8(58, 78, 128);
    double shadow_blur = 4.0;
    // 0..255.
    std::uint8_t shadow_alpha = 44;
    double shadow_offset_y = 1.5;
    float radius = 8.0f;
    bool show_caret = true;
    // Drop shadow and gloss gradient.
    bool gloss = true;

    // The theme's input, hover, border, accent, text, text_muted, text and
    // selection slots with the default sizes and both flags set.
    static TextInputPalette from_theme(const theme::Theme& theme);

    bool operator==(const TextInputPalette&) const = default;
};

// Characters [start, end) of the display string, start < end.
struct ColumnRange {
    std::size_t start = 0;
    std::size_t end = 0;
    bool operator==(const ColumnRange&) const = default;
};

// What one frame of the field shows.
struct FieldLook {
    // The shown part of the display text (TextInputState::shown_text), or the
    // placeholder; columns below count from its start.
    std::string display;
    bool placeholder_shown = false;
    raster::Color text_color;
    raster::Color fill;
    raster::Color ring;
    // Focused only: the caret's column and the selection; else 0 and none.
    std::size_t caret_col = 0;
    std::optional<ColumnRange> selection;
    // scroll_x of the shown text while focused, else 0.
    float scroll = 0.0f;
};

FieldLook field_look(const TextInputState& state, std::string_view placeholder, bool focused,
                     const TextInputPalette& palette);

// The gloss of the inner layer: its rounded box filled top to bottom from
// white at alpha g through white at 0 (half way) to black at 20/255, where g
// grows as the fill darkens.
struct GlossPainter {
    double radius = 0.0;
    theme::Rgba fill;

    // min((1 − luminance) × 0.1 + 0.06, 0.18).
    float top_alpha() const;
    void operator()(raster::Scene& scene, text::Typesetter& typesetter, const compositor::Rect& rect) const;
};

// Where selection and caret go in a layer's rect.
struct FieldMarks {
    std::optional<raster::Rect> selection;
    std::optional<raster::Rect> caret;
};

// The focused field's over-painter: stores the layer's width for the next
// event's scroll, then fills the selection (alpha 0.4) and the caret (1.5 px
// wide, 16 high), both kept between the two 10 px paddings. Prefixes are
// measured by the window's typesetter counting a trailing space. A layer
// narrower than its paddings gets neither.
struct CaretPainter {
    std::shared_ptr<std::atomic<float>> ancho_caja;
    std::string display;
    std::size_t caret_col = 0;
    std::optional<ColumnRange> selection;
    float scroll = 0.0f;
    bool show_caret = true;
    raster::Color caret_color;
    raster::Color selection_color;

    FieldMarks marks(text::Typesetter& typesetter, const compositor::Rect& rect) const;
    void operator()(raster::Scene& scene, text::Typesetter& typesetter, const compositor::Rect& rect) const;
};

// The outer box: 100 % × 34, padding 1 (2 focused).
layout::Style outer_style(bool focused);
// The inner layer: 100 % × 100 %, padding 10 left and right, a row with its
// children centred across.
layout::Style inner_style();
// The text: 100 % wide, automatic height.
layout::Style text_style();
// The drop shadow of the outer box when the palette has gloss.
std::optional<compositor::ShadowSpec> field_shadow(const TextInputPalette& palette, bool focused);

}  // namespace vossmer::text_input
