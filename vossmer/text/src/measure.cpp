/*
 * Measures text by laying it out through a Typesetter: single-line widths use no width limit,
 * weight 400 and line height 1.2, while a TextBlock is laid out with its own size, width limit,
 * alignment, line height, italic and family. text_width shares one lazily created typesetter per
 * thread; the other calls use the caller's.
 */
#include <vossmer-text/measure.hpp>

#include <vossmer-text/typesetter.hpp>

#include <memory>

namespace vossmer::text {

namespace {

// The per-thread measuring typesetter (MEASURE_TS).
thread_local std::unique_ptr<Typesetter> measure_ts;

Layout one_line(Typesetter& ts, std::string_view text, float size) {
    return ts.layout_inner(text, size, std::nullopt, TextAlignment::Start, 1.2f, false, std::nullopt, 400.0f,
                           false, false, 0.0f, 0.0f, false, {}, {}, 100.0f);
}

}  // namespace

float text_width(std::string_view text, float font_size) {
    // An empty text returns 0 before the per-thread typesetter is created, so
    // measuring_typesetter_exists can stay false.
    if (text.empty()) return 0.0f;
    if (!measure_ts) measure_ts = std::make_unique<Typesetter>();
    return one_line(*measure_ts, text, font_size).width();
}

float text_width_with(Typesetter& ts, std::string_view text, float font_size) {
    return one_line(ts, text, font_size).width();
}

bool measuring_typesetter_exists() {
    return measure_ts != nullptr;
}

Layout layout_block(Typesetter& ts, const TextBlock& b) {
    std::optional<std::string_view> family;
    // The view points into the block's own family string.
    if (b.family) family = *b.family;
    return ts.layout_inner(b.text, b.font_size, b.max_width, b.alignment, b.line_height, b.italic, family,
                           400.0f, false, false, 0.0f, 0.0f, false, {}, {}, 100.0f);
}

std::pair<float, float> measure(Typesetter& ts, const TextBlock& b) {
    Layout l = layout_block(ts, b);
    return {l.width(), l.height()};
}

}  // namespace vossmer::text
