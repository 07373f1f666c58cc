#pragma once
// Painter's order for plan items: ascending depth, stable. A NaN depth sorts
// after every number (and NaNs keep their emission order among themselves), so
// the order is total and never undefined; finite depths keep the plain order.

#include <florvane-render-plan/plan.hpp>

#include <cstddef>
#include <vector>

namespace florvane {

// The plain stable sort by depth.
void stable_depth_sort(std::vector<Quad>& items);
void stable_depth_sort(std::vector<Polygon>& items);

// The plain stable sort of a list whose first `sorted` items are in order
// already (the rest appended since): sorts the rest and merges it in.
void stable_depth_sort_after(std::vector<Quad>& items, std::size_t sorted);

// The same order, reached through a counting pass over depth buckets when the
// list holds at least 1024 items with finite depths spread over a narrow enough
// range (at most a quarter as many buckets as items); otherwise the plain sort.
void depth_sort(std::vector<Quad>& items);
void depth_sort(std::vector<Polygon>& items);

}  // namespace florvane
