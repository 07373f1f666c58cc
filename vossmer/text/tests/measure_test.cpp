/*
 * Tests the free measuring helpers. text_width creates a typesetter for the calling thread on
 * first non-empty use and ignores trailing blanks. measure and layout_block lay out a TextBlock
 * with its own size, line height and wrap width through the caller's typesetter.
 */
#include <vossmer-text/measure.hpp>

#include <vossmer-text/typesetter.hpp>

#include <gtest/gtest.h>

#include <thread>

namespace vossmer::text {
namespace {

TEST(Measure, TextWidthUsesAPerThreadTypesetterCreatedOnDemand) {
    // A fresh thread, so the state of other tests does not matter.
    std::thread([] {
        // Empty text measures zero without creating the per-thread typesetter.
        EXPECT_EQ(text_width("", 13.0f), 0.0f);
        EXPECT_FALSE(measuring_typesetter_exists());
        const float w = text_width("Archivo", 13.0f);
        EXPECT_TRUE(measuring_typesetter_exists());
        EXPECT_GT(w, 30.0f);
        EXPECT_EQ(text_width("Archivo  ", 13.0f), w);
        Typesetter ts;
        EXPECT_EQ(text_width_with(ts, "Archivo", 13.0f), w);
    }).join();
}

TEST(Measure, BlocksUseTheirOwnAttributes) {
    Typesetter ts;
    TextBlock block;
    block.text = "one two three four five six";
    block.font_size = 20.0f;
    block.line_height = 1.5f;
    const auto [w1, h1] = measure(ts, block);
    // One unwrapped line at size 20 and line height 1.5: 20 * 1.5 = 30.
    EXPECT_EQ(h1, 30.0f);
    block.max_width = w1 / 2;
    const auto [w2, h2] = measure(ts, block);
    EXPECT_LE(w2, w1 / 2);
    const Layout l = layout_block(ts, block);
    EXPECT_GE(l.lines().size(), 2u);
    EXPECT_EQ(h2, 30.0f * float(l.lines().size()));
    // Three layouts but only two keys: layout_block repeats the second measure's block and hits
    // its entry.
    EXPECT_EQ(ts.shape_cache().current().size(), 2u) << "blocks share the shape cache";
}

}  // namespace
}  // namespace vossmer::text
