#pragma once
// The vector icons drawn over concept markers, selected by a concept's sprite id:
// 1 church, 2 bank, 3 house, 4 laboratory flask, 5 sun, 6 moon, 7 star, 8 cross.

#include <florvane-render-plan/plan.hpp>

#include <cstdint>
#include <vector>

namespace florvane {

// The primitives of icon `sprite_id` centred on (cx, cy) at size `size`, in
// drawing order; icon parts that take the accent use `accent`. Id 0 and ids
// above 8 have no icon and give an empty list.
std::vector<SpritePrim> sprite_prims(std::uint32_t sprite_id, float cx, float cy, float size,
                                     const Rgba& accent);

}  // namespace florvane
