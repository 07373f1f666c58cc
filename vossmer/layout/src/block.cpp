#include "engine.hpp"
namespace vossmer::layout {
LayoutOutput Engine::block(NodeId id, const LayoutInput& in) {
    return leaf(id, in);
}
}  // namespace vossmer::layout
