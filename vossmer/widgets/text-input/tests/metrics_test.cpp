// Measuring with the embedded fonts: columns under a pointer, prefix widths,
// the horizontal scroll and the metrics records.

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include <vossmer-text-input/metrics.hpp>
#include <vossmer-text-input/state.hpp>
#include <vossmer-text/typesetter.hpp>

#include "field_fixture.hpp"

namespace vossmer::text_input {
namespace {

using testing::field_with;

// NaN compares false with everything, so these rows show that a NaN input still gives a defined
// result.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

TEST(MetricsTest, ColumnUnderAPoint) {
    const Metricas m;
    const std::string text = "abc";
    const float w1 = prefix_width(text, 1), w2 = prefix_width(text, 2), w3 = prefix_width(text, 3);
    // The midpoint between boundaries 1 and 2 decides the rounding: points strictly below it map
    // to column 1, and points at or above it map to column 2.
    const float mid = (w1 + w2) / 2.0f;
    struct Row {
        const char* what;
        std::string_view text;
        float x;
        std::size_t col;
    };
    // Each x is local to the field, and the 11 px padding is subtracted first. For example, x 5
    // lies left of the padding and gives column 0.
    const Row rows[] = {
        {"an empty text", "", 50.0f, 0},
        {"left of the padding", text, 5.0f, 0},
        {"on the padding", text, 11.0f, 0},
        {"a NaN point", text, nan, 0},
        {"beyond the end", text, 11.0f + w3 + 40.0f, 3},
        {"on a boundary", text, 11.0f + w1, 1},
        {"just before a midpoint", text, 11.0f + std::nextafter(mid, 0.0f), 1},
        {"on a midpoint lands after", text, 11.0f + mid, 2},
        {"past the last midpoint", text, 11.0f + (w2 + w3) / 2.0f + 0.01f, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(col_from_x_pad_m(row.text, row.x, 11.0f, m), row.col);
    }
}

TEST(MetricsTest, PrefixEndingInWhiteSpaceCountsIt) {
    // A prefix that ends in a space or a no-break space includes the width of that character.
    EXPECT_GT(prefix_width("ab c", 3), prefix_width("ab c", 2));
    EXPECT_GT(prefix_width("ab\u00a0", 3), prefix_width("ab", 2));
    EXPECT_EQ(prefix_width("abc", 0), 0.0f);
    // An n past the end is clamped to the whole text.
    EXPECT_EQ(prefix_width("abc", 10), prefix_width("abc", 3));
    // Unlike prefix_width, medir_crudo gives no width to a trailing space.
    EXPECT_EQ(medir_crudo("ab ", Metricas{}), medir_crudo("ab", Metricas{}));
    text::Typesetter ts;
    // The typesetter-based measures agree with the plain ones.
    EXPECT_FLOAT_EQ(measure_prefix(ts, "ab c", 3, Metricas{}), prefix_width("ab c", 3));
    EXPECT_FLOAT_EQ(ancho_con_ts(ts, "abc"), medir_crudo("abc", Metricas{}));
}

TEST(MetricsTest, HorizontalScroll) {
    const std::string long_text = "abcdefghijklmnopqrstuvwxyz0123456789";
    const float total = medir_crudo(long_text, Metricas{});
    // The box minus its 22 px of horizontal padding is half the text's width, so the text is twice
    // the space available.
    const float half_box = total / 2.0f + 22.0f;
    struct Row {
        const char* what;
        std::string text;
        float box;
        std::size_t caret;
        float scroll;
    };
    const Row rows[] = {
        {"before the first paint", long_text, 0.0f, 36, 0.0f},
        {"a NaN box", long_text, nan, 36, 0.0f},
        {"an empty text", "", 100.0f, 0, 0.0f},
        {"a text that fits", "abc", 200.0f, 3, 0.0f},
        {"twice the box, caret at the end", long_text, half_box, 36, total - (half_box - 22.0f)},
        {"twice the box, caret at the start", long_text, half_box, 0, 0.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TextInputState state = field_with(row.text);
        state.editor.set_caret_at(0, row.caret);
        // Stores the box width as a painted frame would. A stored 0 stands for "not yet painted"
        // and keeps the scroll at 0.
        state.ancho_caja->store(row.box);
        EXPECT_FLOAT_EQ(state.scroll_x(state.display_text()), row.scroll);
    }
    // The caret in the middle sits 8 px inside the right edge.
    TextInputState state = field_with(long_text);
    state.ancho_caja->store(half_box);
    state.editor.set_caret_at(0, 30);
    const float avail = half_box - 22.0f;
    const float caret_x = prefix_width(long_text, 30);
    EXPECT_FLOAT_EQ(state.scroll_x(long_text), std::clamp(caret_x - avail + 8.0f, 0.0f, total - avail));
    // Hit testing adds the scroll: the caret's own x maps back to its column.
    EXPECT_EQ(state.col_at_x(11.0f + caret_x - state.scroll_x(long_text)), 30u);
}

TEST(MetricsTest, MonoAndZoom) {
    const Metricas mono = Metricas::mono(14.0f);
    EXPECT_EQ(mono.familia, "Liberation Mono");
    EXPECT_EQ(mono.tamano, 14.0f);
    EXPECT_EQ(mono.alto_linea, 20.0f);
    // 14 → 20 and 12.5 → 18 both fit the rule line height = round(size × 1.4).
    EXPECT_EQ(Metricas::mono(12.5f).alto_linea, 18.0f);  // 17.5 rounds away from zero
    struct Row {
        float zoom;
        float factor;
    };
    // A zoom of 5 gives factor 3 and a zoom of 0.1 gives 0.5, so the factor is clamped to [0.5, 3]
    // while a zoom of 2 passes through unchanged.
    for (const Row row : {Row{5.0f, 3.0f}, Row{0.1f, 0.5f}, Row{2.0f, 2.0f}}) {
        SCOPED_TRACE(row.zoom);
        const Metricas z = Metricas::con_zoom(Metricas{}, row.zoom);
        EXPECT_EQ(z.tamano, 13.0f * row.factor);
        EXPECT_EQ(z.alto_linea, std::round(19.0f * row.factor));
        // Zoom scales the size and line height only; the paddings stay at their defaults.
        EXPECT_EQ(z.pad_izq, 8.0f);
        EXPECT_EQ(z.pad_der, 6.0f);
        EXPECT_EQ(z.pad_sup, 5.0f);
        // Zoom keeps the default family, which is unset.
        EXPECT_EQ(z.familia, std::nullopt);
    }
}

}  // namespace
}  // namespace vossmer::text_input
