#include "vossmer-compositor/retenido.hpp"

#include <string_view>

#include <suite-base/fnv1a.hpp>

namespace vossmer::compositor {

namespace {

MeasureSig text_sig(const NodeBase& node) {
    if (!node.text) return 0;
    const TextSpec& t = *node.text;
    if (t.runs) return 0;
    if (t.spans) return std::nullopt;
    suite::Fnv1a h;
    h.text(t.text);
    for (const float f : {t.size, t.weight, t.line_height, t.letter_spacing, t.word_spacing, t.width})
        h.f32(f);
    h.u64(static_cast<std::uint64_t>(t.align));
    h.u64(static_cast<std::uint64_t>(t.italic) | static_cast<std::uint64_t>(t.ellipsis) << 1 |
          static_cast<std::uint64_t>(t.nowrap) << 2 | static_cast<std::uint64_t>(t.break_anywhere) << 3);
    h.u64(t.max_lines.has_value());
    h.u64(t.max_lines.value_or(0));
    h.u64(t.family.has_value());
    h.text(t.family ? std::string_view(*t.family) : std::string_view());
    h.text(t.features);
    h.text(t.variations);
    return h.value();
}

}  // namespace

MeasureSig measure_sig_of(const NodeBase& node, bool childless) {
    const MeasureSig sig = text_sig(node);
    if (!sig || !childless || !node.rare_box || !node.rare_box->intrinsic_size) return sig;
    suite::Fnv1a h;
    h.u64(*sig);
    h.f32(node.rare_box->intrinsic_size->width);
    h.f32(node.rare_box->intrinsic_size->height);
    return h.value();
}

void intercambiar_retenido(RetainedLayout& retained, std::vector<std::size_t>&& counts,
                           std::vector<MeasureSig>&& sigs) {
    retained.spare_counts = std::exchange(retained.child_counts, std::move(counts));
    retained.spare_sigs = std::exchange(retained.measure_sigs, std::move(sigs));
}

namespace detail {

void mark_changed_measures(layout::LayoutTree& tree, BaseNodes nodes, std::span<const MeasureSig> old_sigs,
                           std::vector<MeasureSig>& sigs) {
    for (std::size_t j = 0; j < nodes.size(); ++j) {
        const NodeBase& node = nodes[j];
        const MeasureSig s = measure_sig_of(node, node.subtree_end == j + 1);
        const bool same = j < old_sigs.size() && s && old_sigs[j] && *s == *old_sigs[j];
        if (!same) tree.mark_dirty(node.layout_node);
        sigs.push_back(s);
    }
}

void record_created(BaseNodes nodes, std::vector<layout::NodeId>& ids, std::vector<MeasureSig>& sigs) {
    ids.clear();
    for (std::size_t j = 0; j < nodes.size(); ++j) {
        const NodeBase& node = nodes[j];
        ids.push_back(node.layout_node);
        sigs.push_back(measure_sig_of(node, node.subtree_end == j + 1));
    }
}

}  // namespace detail

}  // namespace vossmer::compositor
