#pragma once
// Reads the browser-generated layout fixtures: a CSS declaration list becomes
// a style record, and a fixture's node tree becomes a layout tree together with
// the boxes the browser computed.

#include <array>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vossmer-layout/tree.hpp"

namespace vossmer::layout::testing {

// Parses `property: value; ...` (the subset the fixtures use). An unknown
// property or value is an error naming it, so that no declaration is ignored.
[[nodiscard]] std::expected<Style, std::string> parse_style(std::string_view css);

// Measured content standing for text: `count` words of `word_width` by
// `line_height` pixels, broken into lines at the available width.
struct Words {
    float word_width = 0;
    float line_height = 0;
    int count = 0;

    Size<float> measure(const OptionalSize& known, const Size<AvailableSpace>& available) const;
};

struct FixtureNode {
    std::string style;
    std::array<float, 4> rect{};  // x, y relative to the parent, width, height
    std::optional<Words> words;
    std::vector<FixtureNode> children;
};

struct Fixture {
    std::string category;
    std::string name;
    Size<float> viewport;
    FixtureNode root;
};

// Every fixture of every `<category>.json` in `directory`, sorted by category.
std::vector<Fixture> load_fixtures(const std::string& directory);

// The tree of a fixture, built into `tree`; returns the root, or the first
// style that does not parse. `ids` receives the nodes in pre-order.
[[nodiscard]] std::expected<NodeId, std::string> build_tree(
    LayoutTree& tree, const FixtureNode& root, std::vector<std::pair<NodeId, const FixtureNode*>>& ids);

}  // namespace vossmer::layout::testing
