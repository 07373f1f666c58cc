#include "vossmer-compositor/retenido.hpp"

#include <bit>
#include <string_view>

namespace vossmer::compositor {

namespace {

// FNV-1a over the bytes of each value, fed in a fixed order.
class SigHash {
  public:
    void bytes(std::string_view data) {
        for (const char c : data) {
            h_ ^= static_cast<unsigned char>(c);
            h_ *= 0x100000001b3ULL;
        }
    }
    void word(std::uint64_t v) {
        for (int i = 0; i < 8; ++i) {
            h_ ^= (v >> (8 * i)) & 0xFF;
            h_ *= 0x100000001b3ULL;
        }
    }
    void f32(float v) { word(std::bit_cast<std::uint32_t>(v)); }
    // Length first, so that adjacent strings cannot trade bytes.
    void text(std::string_view s) {
        word(s.size());
        bytes(s);
    }
    std::uint64_t value() const { return h_; }

  private:
    std::uint64_t h_ = 0xcbf29ce484222325ULL;
};

MeasureSig text_sig(const NodeBase& node) {
    if (!node.text) return 0;
    const TextSpec& t = *node.text;
    if (t.runs) return 0;
    if (t.spans) return std::nullopt;
    SigHash h;
    h.text(t.text);
    for (const float f : {t.size, t.weight, t.line_height, t.letter_spacing, t.word_spacing, t.width})
        h.f32(f);
    h.word(static_cast<std::uint64_t>(t.align));
    h.word(static_cast<std::uint64_t>(t.italic) | static_cast<std::uint64_t>(t.ellipsis) << 1 |
           static_cast<std::uint64_t>(t.nowrap) << 2 | static_cast<std::uint64_t>(t.break_anywhere) << 3);
    h.word(t.max_lines.has_value());
    h.word(t.max_lines.value_or(0));
    h.word(t.family.has_value());
    h.text(t.family ? std::string_view(*t.family) : std::string_view());
    h.text(t.features);
    h.text(t.variations);
    return h.value();
}

}  // namespace

MeasureSig measure_sig_of(const NodeBase& node, bool childless) {
    const MeasureSig sig = text_sig(node);
    if (!sig || !childless || !node.rare_box || !node.rare_box->intrinsic_size) return sig;
    SigHash h;
    h.word(*sig);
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
