/*
 * Checks how a leaf is measured for layout: measure_text_node for text, measure_natural_size for
 * views with an intrinsic size, and LeafMeasure, which picks between them for each layout node.
 * Text results are compared against direct, which lays out the same TextMeasure with the
 * typesetter, so each expectation names the width the measure passes on. All the available-space
 * presets keep the height at max-content and vary only the width.
 */
#include "vossmer-compositor/medicion.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include <vossmer-text/typesetter.hpp>

#include "test_msg.hpp"

namespace vossmer::compositor {
namespace {

using layout::AvailableSpace;
using layout::OptionalSize;
using Space = layout::Size<AvailableSpace>;

// Neither axis bounds the text, so nothing limits the line width.
constexpr Space kMaxContent{AvailableSpace::max_content(), AvailableSpace::max_content()};
// Only the width is min-content; the height stays max-content as in every preset here, so only the
// width decides wrapping.
constexpr Space kMinContent{AvailableSpace::min_content(), AvailableSpace::max_content()};
Space definite(float w) {
    return {AvailableSpace::definite(w), AvailableSpace::max_content()};
}

// Every other field keeps its default, so direct and measure_text_node see the same settings.
TextMeasure plain(std::string text, float size) {
    TextMeasure m;
    m.text = std::move(text);
    m.size = size;
    return m;
}

// The same text laid out directly, at most `max_width` wide.
text::Layout direct(text::Typesetter& ts, const TextMeasure& m, std::optional<float> max_width) {
    // Passes every field of the measure, so the result matches what measure_text_node lays out for
    // the same width.
    return ts.layout_clamped(m.text, m.size, max_width, m.align, m.line_height, m.italic, std::nullopt,
                             m.weight, m.max_lines, m.ellipsis, m.underline, m.strikethrough,
                             m.letter_spacing, m.word_spacing, m.break_anywhere, m.features, m.variations,
                             m.width);
}

class MeasureText : public ::testing::Test {
  protected:
    text::Typesetter ts;
};

// A third of the unwrapped width would force wrapping; with nowrap the node still reports the full
// width, trailing space included, and one line's height.
TEST_F(MeasureText, NowrapKeepsTheFullLineUnderASmallerWidth) {
    TextMeasure m = plain("uno dos tres cuatro", 16);
    const text::Layout line = direct(ts, m, std::nullopt);
    m.nowrap = true;
    const layout::Size<float> size = measure_text_node(ts, m, {}, definite(line.width() / 3));
    EXPECT_EQ(size.width, line.full_width());
    EXPECT_EQ(size.height, line.height());
    EXPECT_EQ(line.lines().size(), 1u);
}

TEST_F(MeasureText, AKnownWidthLaysOutOnePixelWider) {
    // Scale the text until its single line is between 200 and 201 wide: it then
    // fits a known width of 200 only through the extra pixel.
    TextMeasure m = plain("Alfa Beta Gamma", 20);
    float width = direct(ts, m, std::nullopt).width();
    // Each step rescales the size by 200.5 / width, aiming the line at 200.5 wide; a 150-wide line
    // at size 20 becomes size about 26.7. Eight tries bound the loop, and the asserts below stop
    // the test if it never lands between 200 and 201.
    for (int i = 0; i < 8 && !(width > 200.0f && width < 201.0f); ++i) {
        m.size *= 200.5f / width;
        width = direct(ts, m, std::nullopt).width();
    }
    ASSERT_GT(width, 200.0f);
    ASSERT_LT(width, 201.0f);
    const float one_line = direct(ts, m, std::nullopt).height();

    // With the width known as 200 the text is laid out at 201, so its 200.x line fits and the node
    // keeps that width and one line's height.
    const layout::Size<float> known =
        measure_text_node(ts, m, OptionalSize{200.0f, std::nullopt}, definite(200));
    EXPECT_EQ(known.width, width);
    EXPECT_EQ(known.height, one_line);
    const layout::Size<float> available = measure_text_node(ts, m, {}, definite(200));
    EXPECT_GT(available.height, one_line) << "at 200 without the extra pixel the text wraps";
}

// Min-content breaks at every space: two words give two lines, and the width is the wider of the
// two words laid out alone.
TEST_F(MeasureText, MinContentPutsOneWordOnEachLine) {
    const TextMeasure m = plain("hola mundo", 16);
    const text::Layout one = direct(ts, m, std::nullopt);
    const layout::Size<float> size = measure_text_node(ts, m, {}, kMinContent);
    EXPECT_FLOAT_EQ(size.height, 2 * one.height());
    EXPECT_LT(size.width, one.width());
    EXPECT_EQ(size.width, std::max(direct(ts, plain("hola", 16), std::nullopt).width(),
                                   direct(ts, plain("mundo", 16), std::nullopt).width()));
}

// Trailing spaces count only when nothing bounds the width: max-content with no known width gives
// full_width, while a definite 500 or a known width of 500 gives the width without them.
TEST_F(MeasureText, OnlyMaxContentCountsTrailingWhiteSpace) {
    const TextMeasure m = plain("hola   ", 16);
    const text::Layout l = direct(ts, m, std::nullopt);
    ASSERT_GT(l.full_width(), l.width());
    EXPECT_EQ(measure_text_node(ts, m, {}, kMaxContent).width, l.full_width());
    EXPECT_EQ(measure_text_node(ts, m, {}, definite(500)).width, l.width());
    EXPECT_EQ(measure_text_node(ts, m, OptionalSize{500.0f, std::nullopt}, kMaxContent).width, l.width());
}

TEST_F(MeasureText, EmptySpansTakeTheClampedPath) {
    // Only the clamped path honours the line limit.
    TextMeasure m = plain("una dos tres", 16);
    m.max_lines = 1;
    const float one_line = direct(ts, plain("una", 16), std::nullopt).height();
    // Spans set to an empty vector, not left unset, still take the clamped path, so max_lines = 1
    // cuts the three min-content lines to one. With a real span the limit is not applied: all
    // three lines are laid out, the first at size 32, so the height exceeds three plain lines.
    m.spans = std::vector<text::TextSpan>{};
    EXPECT_EQ(measure_text_node(ts, m, {}, kMinContent).height, one_line);

    text::TextSpan bigger;
    bigger.start = 0;
    bigger.end = 3;
    bigger.size = 32;
    m.spans = std::vector{bigger};
    EXPECT_GT(measure_text_node(ts, m, {}, kMinContent).height, 3 * one_line)
        << "spans lay out every line, the first one larger";
}

TEST(MeasureNaturalSize, FollowsTheKnownSizesTheSpaceAndTheAspectRatio) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A definite width below the natural width scales both axes by its ratio (40 × 20 in 30 gives
    // 30 × 15); a larger one keeps the natural size. A known width sets the height by the ratio
    // (80 gives 40), but a known height alone leaves the width natural. Min-content gives zero,
    // and negative or NaN sides become 0.
    const struct {
        const char* name;
        NaturalSize natural;
        OptionalSize known;
        Space available;
        layout::Size<float> expected;
    } cases[] = {
        {"max-content", {40, 20}, {}, kMaxContent, {40, 20}},
        {"min-content", {40, 20}, {}, kMinContent, {0, 0}},
        {"definite, smaller", {40, 20}, {}, definite(30), {30, 15}},
        {"definite, larger", {40, 20}, {}, definite(100), {40, 20}},
        {"definite, negative", {40, 20}, {}, definite(-5), {0, 0}},
        {"known width", {40, 20}, {80.0f, std::nullopt}, kMinContent, {80, 40}},
        {"known both", {40, 20}, {80.0f, 10.0f}, kMaxContent, {80, 10}},
        {"known height", {40, 20}, {std::nullopt, 7.0f}, kMaxContent, {40, 7}},
        {"zero natural width", {0, 25}, {}, kMaxContent, {0, 25}},
        {"zero natural height", {30, 0}, {}, definite(10), {10, 0}},
        {"negative sizes", {-10, -5}, {}, kMaxContent, {0, 0}},
        {"negative width", {-10, 12}, {}, definite(50), {0, 12}},
        {"negative height", {30, -4}, {}, definite(100), {30, 0}},
        {"NaN width", {nan, 10}, {}, kMaxContent, {0, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(measure_natural_size(c.natural, c.known, c.available), c.expected);
    }
}

TEST(LeafMeasure, TextLeavesThenNaturalSizesThenNothing) {
    using V = View<testing::Msg>;
    std::vector<V> kids;
    // Mounting numbers the nodes in pre-order: 0 the parent, 1 this text leaf, 2 the 24 × 12 icon
    // and 3 the empty view.
    kids.push_back(V().text_aligned("etiqueta", 13, {0, 0, 0, 1}, text::TextAlignment::Start));
    V icon;
    icon.rare_attrs_mut().intrinsic_size = NaturalSize{24, 12};
    kids.push_back(std::move(icon));
    kids.push_back(V());
    layout::LayoutTree tree;
    const Mounted<testing::Msg> m = mount(tree, V().children(std::move(kids)));
    text::Typesetter ts;
    const LeafMeasure measure(ts, m);

    // The label's result is exactly what measure_text_node gives for the TextMeasure the mount
    // stored under its raw layout id.
    const layout::Size<float> label = measure({}, definite(300), m.nodes[1].layout_node);
    EXPECT_EQ(label,
              measure_text_node(ts, *m.measures.find(m.nodes[1].layout_node.raw()), {}, definite(300)));
    EXPECT_GT(label.width, 0);
    // The icon at 12 wide keeps its 2:1 ratio, giving 12 × 6; the plain view has no measure and
    // gets 0 × 0.
    EXPECT_EQ(measure({}, definite(12), m.nodes[2].layout_node), (layout::Size<float>{12, 6}));
    EXPECT_EQ(measure({}, kMaxContent, m.nodes[3].layout_node), (layout::Size<float>{0, 0}));

    // The same function drives a pass: the label and the icon get their sizes.
    const ComputedLayout laid_out =
        compute_with_measure_reciclando(tree, m.root, 400, 300, measure, std::nullopt);
    EXPECT_EQ(laid_out.get(m.nodes[2].layout_node)->w, 24);
    EXPECT_EQ(laid_out.get(m.nodes[1].layout_node)->w, std::round(label.width));
}

}  // namespace
}  // namespace vossmer::compositor
