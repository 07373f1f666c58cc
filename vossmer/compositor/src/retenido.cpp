/*
 * Hashes the parts of a node that affect its measured size, then compares these signatures between
 * passes. Only layout nodes whose signature changed, or that have none, are marked dirty.
 * RetainedLayout holds the current child counts and signatures, and keeps the previous vectors as
 * spares.
 */
#include "vossmer-compositor/retenido.hpp"

#include <string_view>

#include <suite-base/fnv1a.hpp>

namespace vossmer::compositor {

namespace {

// One text field into a measure signature; optional ones say first whether
// they are present.
void feed(suite::Fnv1a& h, const std::string& s) {
    h.text(s);
}
void feed(suite::Fnv1a& h, float v) {
    h.f32(v);
}
void feed(suite::Fnv1a& h, bool v) {
    h.u8(v ? 1 : 0);
}
void feed(suite::Fnv1a& h, text::TextAlignment v) {
    h.u64(static_cast<std::uint64_t>(v));
}
// The presence flag comes first, so an absent value and a present 0 hash differently.
void feed(suite::Fnv1a& h, const std::optional<std::size_t>& v) {
    h.u64(v.has_value());
    h.u64(v.value_or(0));
}
void feed(suite::Fnv1a& h, const std::optional<std::string>& v) {
    h.u64(v.has_value());
    h.text(v ? std::string_view(*v) : std::string_view());
}
// Texts with spans get no signature: only their absence is fed.
void feed(suite::Fnv1a& h, const std::optional<std::vector<text::TextSpan>>& v) {
    h.u64(v.has_value());
}

// A node with no text, or with run-based text, gets the fixed signature 0. Spanned text gets none,
// and downstream that always counts as changed.
MeasureSig text_sig(const NodeBase& node) {
    if (!node.text) return 0;
    const TextSpec& t = *node.text;
    if (t.runs) return 0;
    if (t.spans) return std::nullopt;
    suite::Fnv1a h;
    // Only fields tagged with the size role enter the hash.
    for_each_text_field(t, [&h](const auto& field, TextFieldRole role) {
        if (role == TextFieldRole::size) feed(h, field);
    });
    return h.value();
}

}  // namespace

MeasureSig measure_sig_of(const NodeBase& node, bool childless) {
    const MeasureSig sig = text_sig(node);
    // Intrinsic size is folded in only for childless nodes that have a signature; a missing
    // signature passes through unchanged.
    if (!sig || !childless || !node.rare_box || !node.rare_box->intrinsic_size) return sig;
    suite::Fnv1a h;
    h.u64(*sig);
    h.f32(node.rare_box->intrinsic_size->width);
    h.f32(node.rare_box->intrinsic_size->height);
    return h.value();
}

void intercambiar_retenido(RetainedLayout& retained, std::vector<std::size_t>&& counts,
                           std::vector<MeasureSig>&& sigs) {
    // The outgoing vectors become spares instead of being dropped.
    retained.spare_counts = std::exchange(retained.child_counts, std::move(counts));
    retained.spare_sigs = std::exchange(retained.measure_sigs, std::move(sigs));
}

namespace detail {

void mark_changed_measures(layout::LayoutTree& tree, BaseNodes nodes, std::span<const MeasureSig> old_sigs,
                           std::vector<MeasureSig>& sigs) {
    for (std::size_t j = 0; j < nodes.size(); ++j) {
        const NodeBase& node = nodes[j];
        // In this ordering, a node whose subtree ends at the next index has no children.
        const MeasureSig s = measure_sig_of(node, node.subtree_end == j + 1);
        // Nodes beyond the old list, or with no signature on either side, are always marked dirty.
        const bool same = j < old_sigs.size() && s && old_sigs[j] && *s == *old_sigs[j];
        if (!same) tree.mark_dirty(node.layout_node);
        sigs.push_back(s);
    }
}

void record_created(BaseNodes nodes, std::vector<layout::NodeId>& ids, std::vector<MeasureSig>& sigs) {
    // ids is rebuilt from scratch, while sigs is only appended to.
    ids.clear();
    for (std::size_t j = 0; j < nodes.size(); ++j) {
        const NodeBase& node = nodes[j];
        ids.push_back(node.layout_node);
        sigs.push_back(measure_sig_of(node, node.subtree_end == j + 1));
    }
}

}  // namespace detail

}  // namespace vossmer::compositor
