#include "engine.hpp"
namespace vossmer::layout {
LayoutOutput Engine::grid(NodeId id, const LayoutInput& in) {
    return leaf(id, in);
}
}  // namespace vossmer::layout
