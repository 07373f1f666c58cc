// The panel's building blocks: caption, stepper row, rounded outline, stat
// row, the animation key and the number helper.
#include <florvane-app/panel.hpp>

#include <vossmer-controls/button.hpp>
#include <vossmer-to-raster/to_raster.hpp>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "panel_testing.hpp"

namespace florvane {
namespace {

using namespace florvane::testing;
using vossmer::to_raster;

// Built on its first call and shared by every test after that. It is the default theme.
const vossmer::theme::Theme& theme() {
    static const vossmer::theme::Theme dark = vossmer::theme::Theme::default_theme();
    return dark;
}

// Node 1 is the label's own node. At an 11-point size in 200 of width, it takes the full width and
// a height of 18.
TEST(PanelBlocks, LabelViewIsAFullWidthLineOfStartAlignedText) {
    const auto laid = lay(label_view("[ SIM ]", 11.0f, theme().text_secondary), 200.0f);
    EXPECT_EQ(laid->rect(1), (vossmer::compositor::Rect{0, 0, 200, 18}));
    const auto& text = *laid->node(1).text;
    EXPECT_EQ(text.text, "[ SIM ]");
    EXPECT_EQ(text.size, 11.0f);
    EXPECT_EQ(text.color, to_raster(theme().text_secondary));
    EXPECT_EQ(text.align, vossmer::text::TextAlignment::Start);
}

// A worked layout in 212 of width: the minus button covers 0 to 34, a 6 gap follows, the label
// covers 40 to 172, another 6 gap follows, and the plus button covers 178 to 212. The buttons are
// 26 high inside the 28-high row, and pressing the label sends nothing.
TEST(PanelBlocks, StepperRowHasTwoSmallButtonsAroundAGrowingLabel) {
    const PanelPalettes palettes = PanelPalettes::from_theme(theme());
    const auto laid = lay(stepper_row("pasos 8", Msg(msg::BumpPhaseSteps{-1}), Msg(msg::BumpPhaseSteps{1}),
                                      palettes.button, theme()),
                          212.0f);
    EXPECT_EQ(laid->rect(1), (vossmer::compositor::Rect{0, 0, 212, 28}));
    const std::size_t minus = find_text(*laid, "\u2212");
    const std::size_t label = find_text(*laid, "pasos 8");
    const std::size_t plus = find_text(*laid, "+");
    EXPECT_EQ(laid->rect(minus), (vossmer::compositor::Rect{0, 0, 34, 26}));
    EXPECT_EQ(laid->rect(label), (vossmer::compositor::Rect{40, 0, 132, 28}));
    EXPECT_EQ(laid->rect(plus), (vossmer::compositor::Rect{178, 0, 34, 26}));
    EXPECT_EQ(laid->node(label).text->size, 11.0f);
    EXPECT_EQ(laid->node(label).text->color, to_raster(theme().text));
    EXPECT_EQ(laid->node(label).text->align, vossmer::text::TextAlignment::Center);
    EXPECT_EQ(laid->node(minus).text->align, vossmer::text::TextAlignment::Center);
    EXPECT_EQ(press(*laid, minus), Msg(msg::BumpPhaseSteps{-1}));
    EXPECT_EQ(press(*laid, plus), Msg(msg::BumpPhaseSteps{1}));
    EXPECT_EQ(press(*laid, label), std::nullopt);
}

// The largest distance of the path's end points from the rectangle's corner
// radius: every corner arc ends `radius` from its corner along both edges.
double corner_radius(const vossmer::raster::BezPath& path) {
    // Reads only the first element, a move_to, so the result is the rectangle's left edge plus the
    // radius. Callers subtract bounds.x0 from it.
    const auto& first = path.elements().front();
    EXPECT_EQ(first.kind, vossmer::raster::PathEl::Kind::move_to);
    return first.p[0].x;  // the outline starts at (x0 + r, y0)
}

// Worked cases: a 10 × 4 rectangle asking for 9 gets 2, half the shorter side. A radius of -3 acts
// as 3. Starting at x = 10 with a width of -10 gives the rectangle from 0 to 10.
TEST(PanelBlocks, RoundedRectPathOrdersCornersAndLimitsTheRadius) {
    struct Case {
        const char* name;
        double x, y, w, h, r;
        double radius;
        vossmer::raster::Rect bounds;
    };
    const std::vector<Case> cases{
        {"radius limited to half the shorter side", 0, 0, 10, 4, 9, 2, {0, 0, 10, 4}},
        {"negative radius by its size", 0, 0, 10, 8, -3, 3, {0, 0, 10, 8}},
        {"negative width: the ordered rectangle", 10, 0, -10, 8, 1, 1, {0, 0, 10, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const vossmer::raster::BezPath path = rounded_rect_path(c.x, c.y, c.w, c.h, c.r);
        EXPECT_DOUBLE_EQ(corner_radius(path) - c.bounds.x0, c.radius);
        // The bounds come only from each segment's end point: p[2] for a cubic and p[0] otherwise.
        // Control points are skipped, and a close has no point of its own.
        double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
        std::size_t curves = 0;
        for (const auto& el : path.elements()) {
            if (el.kind == vossmer::raster::PathEl::Kind::cubic_to) ++curves;
            if (el.kind == vossmer::raster::PathEl::Kind::close) continue;
            const auto end = el.kind == vossmer::raster::PathEl::Kind::cubic_to ? el.p[2] : el.p[0];
            x0 = std::min(x0, end.x), y0 = std::min(y0, end.y);
            x1 = std::max(x1, end.x), y1 = std::max(y1, end.y);
        }
        // Exactly one cubic per corner, four in all, and the path must end with a close.
        EXPECT_EQ(curves, 4u);
        EXPECT_EQ((vossmer::raster::Rect{x0, y0, x1, y1}), c.bounds);
        EXPECT_EQ(path.elements().back().kind, vossmer::raster::PathEl::Kind::close);
    }
}

// In 212 of width, the label takes 0 to 122 and the value takes 122 to 212. The label is in the
// secondary colour and aligned to the start; the value is in the main text colour and aligned to
// the end.
TEST(PanelBlocks, StatRowSplitsLabelAndValue) {
    const auto laid = lay(stat_row("Población", "2500", theme()), 212.0f);
    EXPECT_EQ(laid->rect(1), (vossmer::compositor::Rect{0, 0, 212, 20}));
    const std::size_t label = find_text(*laid, "Población");
    const std::size_t value = find_text(*laid, "2500");
    EXPECT_EQ(laid->rect(label), (vossmer::compositor::Rect{0, 0, 122, 20}));
    EXPECT_EQ(laid->rect(value), (vossmer::compositor::Rect{122, 0, 90, 20}));
    EXPECT_EQ(laid->node(label).text->size, 12.0f);
    EXPECT_EQ(laid->node(label).text->color, to_raster(theme().text_secondary));
    EXPECT_EQ(laid->node(label).text->align, vossmer::text::TextAlignment::Start);
    EXPECT_EQ(laid->node(value).text->size, 12.0f);
    EXPECT_EQ(laid->node(value).text->color, to_raster(theme().text));
    EXPECT_EQ(laid->node(value).text->align, vossmer::text::TextAlignment::End);
}

// However long the label is, the value column stays at x 122 with a width of 90.
TEST(PanelBlocks, StatRowKeepsItsValueColumnBesideALongLabel) {
    const auto laid =
        lay(stat_row("una etiqueta larguísima que no cabe en la fila", "0.125", theme()), 212.0f);
    EXPECT_EQ(laid->rect(find_text(*laid, "0.125")), (vossmer::compositor::Rect{122, 0, 90, 20}));
}

// The message bytes count up from 0 to 62. Both the empty message and the 63-byte one are checked
// against fixed results.
TEST(PanelBlocks, SipHash13PublishedVectors) {
    constexpr std::uint64_t k0 = 0x0706050403020100ULL;
    constexpr std::uint64_t k1 = 0x0f0e0d0c0b0a0908ULL;
    std::array<std::uint8_t, 63> message{};
    for (std::size_t i = 0; i < message.size(); ++i)
        message[i] = static_cast<std::uint8_t>(i);
    EXPECT_EQ(siphash13(k0, k1, {}), 0xabac0158050fc4dcULL);
    EXPECT_EQ(siphash13(k0, k1, message), 0x9d199062b7bbb3a8ULL);
}

// key_of's result matches siphash13 run over the text's bytes with one 0xff byte added, using the
// same keys as the check on the next lines.
TEST(PanelBlocks, KeyOfHashesTheTextAndAFinalByte) {
    EXPECT_EQ(key_of(""), 0x30406ea523c53defULL);
    EXPECT_EQ(key_of("Mundo"), 0x77ab542a100ee9f3ULL);
    const std::array<std::uint8_t, 1> ff{0xff};
    EXPECT_EQ(key_of(""), siphash13(0, 0, ff));
    // Long texts (past the stack buffer) hash the same way.
    const std::string long_text(300, 'x');
    std::vector<std::uint8_t> bytes(long_text.begin(), long_text.end());
    // Repeats the trailing byte that key_of adds, so the two hashes see the same input.
    bytes.push_back(0xff);
    EXPECT_EQ(key_of(long_text), siphash13(0, 0, bytes));
}

// Rounding works on the float's exact value. So 15.6 at 0 decimals becomes 16 and -0.04 keeps its
// minus sign. fixed_signed puts a + before zero, positive numbers and infinity, while NaN has no
// sign in either form. 1234567 is exact in a float, so it prints whole.
TEST(PanelBlocks, NumbersWithFixedDecimals) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float value;
        int decimals;
        const char* plain;
        const char* sign;
    };
    const std::vector<Case> cases{
        {0.0f, 4, "0.0000", "+0.0000"},
        {0.125f, 2, "0.12", "+0.12"},  // the float's exact value, ties to even
        {15.6f, 0, "16", "+16"},
        {-0.04f, 3, "-0.040", "-0.040"},
        {2500.4f, 0, "2500", "+2500"},
        {1234567.0f, 0, "1234567", "+1234567"},
        {std::nanf(""), 3, "NaN", "NaN"},
        {inf, 2, "inf", "+inf"},
        {-inf, 2, "-inf", "-inf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plain);
        EXPECT_EQ(fixed(c.value, c.decimals), c.plain);
        EXPECT_EQ(fixed_signed(c.value, c.decimals), c.sign);
    }
}

}  // namespace
}  // namespace florvane
