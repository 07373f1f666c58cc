#include <gtest/gtest.h>

#include "vossmer-layout/tree.hpp"

namespace vossmer::layout {
namespace {

TEST(LayoutTree, RootLeafTakesItsStyleSize) {
    LayoutTree tree;
    Style s;
    s.size = {Dimension::length(100), Dimension::length(50)};
    NodeId root = tree.new_leaf(s);
    tree.compute_layout(root, {AvailableSpace::definite(800), AvailableSpace::definite(600)});
    EXPECT_EQ(tree.layout(root), (Layout{{0, 0}, {100, 50}}));
}

}  // namespace
}  // namespace vossmer::layout
