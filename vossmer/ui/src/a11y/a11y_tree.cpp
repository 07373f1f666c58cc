/*
 * Turns the flat list of mounted nodes and their computed layout into an accessibility tree
 * update. Each mounted node becomes one bridge node whose id is its index plus `first_node_id`,
 * under a window root with `root_id`. `node_for` fills in each node's role, bounds, semantic
 * fields, fallback label, actions and direct children, and uses `click_target` to decide whether
 * to offer Click. `build_tree` also turns the focus id into a node id, falling back to the root.
 */
#include "vossmer-ui/a11y/a11y_tree.hpp"

#include <algorithm>
#include <string>

namespace vossmer::ui::a11y {
namespace {

using compositor::Slot;

// An empty shared string gives no value rather than an empty one.
std::optional<std::string> text_of(const compositor::SharedString& text) {
    if (!text) return std::nullopt;
    return *text;
}

// A node whose semantics say `Role::none` counts as having no role, the same as a node without
// semantics.
bool has_role(const compositor::NodeBase& node) {
    return node.semantics && node.semantics->role != compositor::Role::none;
}

bool clickable(const compositor::NodeBase& node) {
    return node.slots.has(Slot::on_click) || node.slots.has(Slot::on_click_at);
}

// The bridge's role of each view role; `none` (no role of its own) is a
// generic container.
struct RoleRow {
    compositor::Role view;
    access::Role bridge;
};
// `bridge_role` searches this table in order; a role missing from it also maps to
// `GenericContainer`.
constexpr RoleRow kRoles[] = {
    {compositor::Role::button, access::Role::Button},
    {compositor::Role::text_input, access::Role::TextInput},
    {compositor::Role::heading, access::Role::Heading},
    {compositor::Role::check_box, access::Role::CheckBox},
    {compositor::Role::label, access::Role::Label},
    {compositor::Role::link, access::Role::Link},
    {compositor::Role::menu_item, access::Role::MenuItem},
    {compositor::Role::tab, access::Role::Tab},
    {compositor::Role::image, access::Role::Image},
    {compositor::Role::slider, access::Role::Slider},
    {compositor::Role::group, access::Role::Group},
    {compositor::Role::tab_list, access::Role::TabList},
    {compositor::Role::toolbar, access::Role::Toolbar},
    {compositor::Role::menu_bar, access::Role::MenuBar},
    {compositor::Role::menu, access::Role::Menu},
    {compositor::Role::list, access::Role::List},
    {compositor::Role::list_item, access::Role::ListItem},
    {compositor::Role::tree, access::Role::Tree},
    {compositor::Role::tree_item, access::Role::TreeItem},
    {compositor::Role::table, access::Role::Table},
    {compositor::Role::row, access::Role::Row},
    {compositor::Role::cell, access::Role::Cell},
    {compositor::Role::column_header, access::Role::ColumnHeader},
    {compositor::Role::progress_indicator, access::Role::ProgressIndicator},
    {compositor::Role::alert, access::Role::Alert},
    {compositor::Role::status, access::Role::Status},
    {compositor::Role::tooltip, access::Role::Tooltip},
    {compositor::Role::switch_, access::Role::Switch},
    {compositor::Role::dialog, access::Role::Dialog},
    {compositor::Role::multi_line_text_input, access::Role::MultilineTextInput},
    {compositor::Role::terminal, access::Role::Terminal},
    {compositor::Role::splitter, access::Role::Splitter},
    {compositor::Role::none, access::Role::GenericContainer},
};

access::Role bridge_role(compositor::Role role) {
    for (const RoleRow& row : kRoles)
        if (row.view == role) return row.bridge;
    return access::Role::GenericContainer;
}

// Index 3, for example, becomes `first_node_id + 3`, so node ids never collide with `root_id` as
// long as `first_node_id` lies above it.
access::NodeId id_of(std::size_t index) {
    return first_node_id + index;
}

// The accessible name's fallbacks after the semantic label: the node's text,
// then (for nodes with semantics only) its alternative text.
std::optional<std::string> fallback_label(const compositor::NodeBase& node) {
    // The node's own text comes before its alternative text, which is read only when the node has
    // semantics.
    if (node.text) return node.text->text;
    if (node.semantics) return node.rare().alt_text;
    return std::nullopt;
}

access::Node node_for(compositor::BaseNodes nodes, const compositor::ComputedLayout& layout,
                      std::size_t index) {
    const compositor::NodeBase& mounted = nodes[index];
    access::Node node;
    node.role = mounted.semantics ? bridge_role(mounted.semantics->role) : access::Role::GenericContainer;
    // Layout gives x, y, width and height, while the bridge takes two corners: a rect at x 10 with
    // w 5 spans 10 to 15. The sums are done in double.
    if (const std::optional<compositor::Rect> rect = layout.get(mounted.layout_node))
        node.bounds = access::Bounds{rect->x, rect->y, static_cast<double>(rect->x) + rect->w,
                                     static_cast<double>(rect->y) + rect->h};
    if (mounted.semantics) apply_semantics(node, *mounted.semantics);
    if (!node.label) node.label = fallback_label(mounted);
    if (mounted.rare().focus_id) node.actions.push_back(access::Action::Focus);
    if (click_target(nodes, index)) node.actions.push_back(access::Action::Click);
    // Clamped so that a `subtree_end` past the list cannot read beyond it.
    const std::size_t end = std::min(mounted.subtree_end, nodes.size());
    // Jumping to each child's `subtree_end` skips grandchildren. With node 0 ending at 5, node 1
    // ending at 3 and node 3 ending at 5, the children are 1 and 3. Taking the max with `child +
    // 1` makes sure the loop always moves forward.
    for (std::size_t child = index + 1; child < end; child = std::max(nodes[child].subtree_end, child + 1))
        node.children.push_back(id_of(child));
    return node;
}

}  // namespace

// Replaces the label, description and value, even with empty ones. `toggled` takes `checked` when
// it is set, else `pressed`. Unset flags become false.
void apply_semantics(access::Node& node, const compositor::SemanticsSpec& spec) {
    node.label = text_of(spec.label);
    node.description = text_of(spec.description);
    node.value = text_of(spec.value);
    node.toggled = spec.checked ? spec.checked : spec.pressed;
    node.expanded = spec.expanded;
    node.disabled = spec.disabled.value_or(false);
    node.read_only = spec.readonly.value_or(false);
    node.required = spec.required.value_or(false);
}

// A clickable node is its own target. A node with a role but no click slot hands clicks to its
// single clickable, roleless descendant; if there are none, or two or more, it has no target. Any
// other node, or an index out of range, has no target.
std::optional<std::size_t> click_target(compositor::BaseNodes nodes, std::size_t index) {
    if (index >= nodes.size()) return std::nullopt;
    const compositor::NodeBase& node = nodes[index];
    if (clickable(node)) return index;
    if (!has_role(node)) return std::nullopt;
    std::optional<std::size_t> found;
    const std::size_t end = std::min(node.subtree_end, nodes.size());
    for (std::size_t j = index + 1; j < end; ++j) {
        const compositor::NodeBase& inner = nodes[j];
        // Descendants with their own role are skipped, since clicks on them are their own.
        if (has_role(inner) || !clickable(inner)) continue;
        if (found) return std::nullopt;
        found = j;
    }
    return found;
}

access::TreeUpdate build_tree(compositor::BaseNodes nodes, const compositor::ComputedLayout& layout,
                              std::optional<std::uint64_t> focus) {
    std::optional<std::size_t> focused;
    // The first node whose focus id matches wins.
    if (focus)
        for (std::size_t i = 0; i < nodes.size(); ++i)
            if (nodes[i].rare().focus_id == focus) {
                focused = i;
                break;
            }

    access::TreeUpdate update;
    // One extra slot for the root.
    update.nodes.reserve(nodes.size() + 1);
    access::Node root;
    root.role = access::Role::Window;
    root.label = "Vossmer";
    // The root lists only node 0 as its child.
    if (!nodes.empty()) root.children.push_back(first_node_id);
    update.nodes.emplace_back(root_id, std::move(root));
    for (std::size_t i = 0; i < nodes.size(); ++i)
        update.nodes.emplace_back(id_of(i), node_for(nodes, layout, i));
    update.tree = access::TreeInfo{root_id};
    // With no focus id, or none that matches, focus rests on the root.
    update.focus = focused ? id_of(*focused) : root_id;
    return update;
}

}  // namespace vossmer::ui::a11y
