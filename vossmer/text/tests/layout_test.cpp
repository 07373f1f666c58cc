#include <vossmer-text/typesetter.hpp>

#include <gtest/gtest.h>

using namespace vossmer::text;

TEST(Smoke, Dump) {
    Typesetter ts;
    for (auto f : ts.familias_disponibles()) printf("fam %s\n", f.c_str());
    Layout l = ts.layout("Hello wörld ☃ שלום 😀", 16, std::nullopt, TextAlignment::Start, 1.2f, false, std::nullopt, 400, false, false, 0, 0);
    printf("w=%f fw=%f h=%f lines=%zu\n", l.width(), l.full_width(), l.height(), l.lines().size());
    for (auto& line : l.lines()) {
        printf("line [%zu,%zu) base=%f lh=%f asc=%f desc=%f\n", line.text.start, line.text.end, line.metrics.baseline, line.metrics.line_height, line.metrics.ascent, line.metrics.descent);
        for (auto& r : l.runs(line)) printf("  run [%zu,%zu) font=%u size=%f off=%f adv=%f lvl=%d glyphs=%zu stack=%zu\n", r.text.start, r.text.end, r.font, r.font_size, r.offset, r.advance, r.bidi_level, l.glyphs(r).size(), l.style(r).font_stack.size());
    }
}
