/*
 * Measures layout leaves. Text nodes are laid out by the typesetter under a wrap width chosen from
 * the known or available width. Nodes with a natural size are scaled to fit. LeafMeasure looks a
 * node up first in the text measures, then in the natural sizes, and reports zero when it is in
 * neither.
 */
#include "vossmer-compositor/medicion.hpp"

#include <algorithm>
#include <optional>
#include <string_view>

#include <vossmer-text/typesetter.hpp>

namespace vossmer::compositor {

layout::Size<float> measure_text_node(text::Typesetter& typesetter, const TextMeasure& m,
                                      const layout::OptionalSize& known,
                                      const layout::Size<layout::AvailableSpace>& available) {
    // Wrap width: none for nowrap, the known width plus 1 (painting also wraps at r.w + 1), the
    // definite available width, 0 for min-content, and none for max-content.
    std::optional<float> max_width;
    if (m.nowrap) {
        max_width = std::nullopt;
    } else if (known.width) {
        max_width = *known.width + 1.0f;
    } else {
        switch (available.width.kind) {
            case layout::AvailableSpace::Kind::definite:
                max_width = available.width.value;
                break;
            case layout::AvailableSpace::Kind::min_content:
                max_width = 0.0f;
                break;
            case layout::AvailableSpace::Kind::max_content:
                break;
        }
    }
    const std::optional<std::string_view> family =
        m.family ? std::optional<std::string_view>(*m.family) : std::nullopt;
    // Non-empty spans go through layout_spans; otherwise layout_clamped, which also takes line
    // limits, ellipsis and spacing.
    const text::Layout laid_out =
        m.spans && !m.spans->empty()
            ? typesetter.layout_spans(m.text, m.size, text::RunBrush{0.0f, 0.0f, 0.0f, 1.0f}, m.weight,
                                      m.line_height, m.italic, family, m.underline, m.strikethrough, *m.spans,
                                      max_width, m.align)
            : typesetter.layout_clamped(m.text, m.size, max_width, m.align, m.line_height, m.italic, family,
                                        m.weight, m.max_lines, m.ellipsis, m.underline, m.strikethrough,
                                        m.letter_spacing, m.word_spacing, m.break_anywhere, m.features,
                                        m.variations, m.width);
    return {max_width ? laid_out.width() : laid_out.full_width(), laid_out.height()};
}

layout::Size<float> measure_natural_size(NaturalSize natural, const layout::OptionalSize& known,
                                         const layout::Size<layout::AvailableSpace>& available) {
    // std::max(0, NaN) is 0: a NaN side counts as 0 too.
    const float nw = std::max(0.0f, natural.width);
    const float nh = std::max(0.0f, natural.height);
    float width = 0.0f;
    if (known.width) {
        width = *known.width;
    } else {
        switch (available.width.kind) {
            case layout::AvailableSpace::Kind::max_content:
                width = nw;
                break;
            case layout::AvailableSpace::Kind::min_content:
                width = 0.0f;
                break;
            case layout::AvailableSpace::Kind::definite:
                // A definite width caps the natural width and never goes below 0: natural 200 with
                // 150 available gives 150.
                width = std::max(0.0f, std::min(available.width.value, nw));
                break;
        }
    }
    float height = nh;
    if (known.height)
        height = *known.height;
    else if (nw > 0.0f && nh > 0.0f)
        height = nh * width / nw;
    return {width, height};
}

layout::Size<float> LeafMeasure::operator()(const layout::OptionalSize& known,
                                            const layout::Size<layout::AvailableSpace>& available,
                                            layout::NodeId node) const {
    // A node present in both maps is measured as text.
    if (const TextMeasure* m = maps_.measures.find(node.raw()))
        return measure_text_node(typesetter_, *m, known, available);
    if (const NaturalSize* natural = maps_.sizes.find(node.raw()))
        return measure_natural_size(*natural, known, available);
    return {0.0f, 0.0f};
}

}  // namespace vossmer::compositor
