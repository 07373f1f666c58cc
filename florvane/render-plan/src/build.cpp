#include "florvane-render-plan/build.hpp"

#include <florvane-render-plan/color.hpp>
#include <florvane-render-plan/depth_sort.hpp>
#include <florvane-render-plan/icons.hpp>
#include <suite-base/check.hpp>
#include <suite-base/saturate.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace florvane {

namespace {

constexpr float kEpsilon = 1.1920929e-7f;
constexpr Rgba kGlyphInk{0.05f, 0.05f, 0.08f, 1.0f};
// Agent body colours of tribes 0, 1 and 2.
constexpr Rgba kTribeColours[] = {
    {0.96f, 0.30f, 0.72f, 1.0f},
    {0.30f, 0.90f, 0.90f, 1.0f},
    {0.96f, 0.92f, 0.30f, 1.0f},
};

Rgba shaded(const Rgba& c, float k) {
    return {c[0] * k, c[1] * k, c[2] * k, c[3]};
}

Quad centred_quad(PlanPoint centre, float w, float h, const Rgba& rgba, float depth) {
    return {rgba, centre.x - w / 2.0f, centre.y - h / 2.0f, w, h, depth};
}

// Inclusive test of a box of half-side `reach` around `c` against the window;
// a NaN coordinate fails it.
bool reaches(const Viewport& v, PlanPoint c, float reach) {
    return v.min_x <= c.x + reach && v.min_y <= c.y + reach && c.x - reach <= v.max_x &&
           c.y - reach <= v.max_y;
}

// Half-open ranges of columns and rows.
struct CellRange {
    std::uint64_t x0 = 0;
    std::uint64_t x1 = 0;
    std::uint64_t y0 = 0;
    std::uint64_t y1 = 0;

    bool empty() const { return x0 >= x1 || y0 >= y1; }
    std::uint64_t count() const { return empty() ? 0 : (x1 - x0) * (y1 - y0); }
};

std::uint64_t clamp_bound(float v, std::uint64_t limit) {
    const auto i = suite::saturate_cast<std::int64_t>(v);
    return i <= 0 ? 0 : std::min(static_cast<std::uint64_t>(i), limit);
}

// The range of relief heights any cell can have under `weights`: each weight
// times the largest or the smallest value of its layer (each bound taken with 0,
// NaN values skipped), whichever pushes the sum further.
std::pair<float, float> relief_range(const Grid& grid, const ZWeights& weights) {
    const auto extremes = [](const std::vector<float>& layer) {
        float lo = 0.0f, hi = 0.0f;
        for (const float v : layer) {
            if (v > hi) hi = v;
            if (v < lo) lo = v;
        }
        return std::pair{lo, hi};
    };
    float zmin = 0.0f, zmax = 0.0f;
    const auto add = [&](float w, const std::vector<float>& layer) {
        if (!(w != 0.0f)) return;  // zero or NaN: the layer adds nothing
        const auto [lo, hi] = extremes(layer);
        zmax += w > 0.0f ? w * hi : w * lo;
        zmin += w > 0.0f ? w * lo : w * hi;
    };
    add(weights.materia, grid.materia);
    add(weights.psique, grid.psique);
    add(weights.poder, grid.poder);
    add(weights.oro, grid.oro);
    add(weights.degradacion, grid.degradacion);
    return {zmin, zmax};
}

// The cells that can show inside the window: every cell when the projection is
// degenerate, else the rectangle of columns and rows whose x − y and x + y fall
// in the window's range, x + y widened by how far any relief (or the ground)
// can shift a point up or down the screen.
CellRange candidate_cells(const Grid& grid, const IsoProjector& proj, const ZWeights& weights,
                          const Viewport& v) {
    const CellRange all{0, grid.width, 0, grid.height};
    const float a = proj.cos_a * proj.scale;
    const float b = proj.sin_a * proj.scale;
    if (std::fabs(a) <= kEpsilon || std::fabs(b) <= kEpsilon) return all;
    const auto [zmin, zmax] = relief_range(grid, weights);
    const float k = proj.z_scale * proj.scale;  // upward screen shift per unit of height
    const float up = std::max({0.0f, zmin * k, zmax * k});
    const float down = std::max({0.0f, -zmin * k, -zmax * k});
    // Ranges of x − y and x + y; a negative scale swaps their ends.
    const float da = v.min_x / a, db = v.max_x / a;
    const float sa = (v.min_y - down) / b, sb = (v.max_y + up) / b;
    const float d0 = std::min(da, db), d1 = std::max(da, db);
    const float s0 = std::min(sa, sb), s1 = std::max(sa, sb);
    return {clamp_bound(std::floor((s0 + d0) / 2.0f - 1.0f), grid.width),
            clamp_bound(std::ceil((s1 + d1) / 2.0f + 1.0f), grid.width),
            clamp_bound(std::floor((s0 - d1) / 2.0f - 1.0f), grid.height),
            clamp_bound(std::ceil((s1 - d0) / 2.0f + 1.0f), grid.height)};
}

// Running box of plan points and rectangles; a NaN makes it fail every test.
struct Extent {
    float min_x = std::numeric_limits<float>::infinity();
    float min_y = std::numeric_limits<float>::infinity();
    float max_x = -std::numeric_limits<float>::infinity();
    float max_y = -std::numeric_limits<float>::infinity();
    bool nan = false;

    void add(float x, float y) {
        nan = nan || std::isnan(x) || std::isnan(y);
        min_x = std::min(min_x, x);
        min_y = std::min(min_y, y);
        max_x = std::max(max_x, x);
        max_y = std::max(max_y, y);
    }
    void add(const Quad& q) {
        add(q.x, q.y);
        add(q.x + q.w, q.y + q.h);
    }
    // Inclusive: a box touching the window's edge is inside.
    bool meets(const Viewport& v) const {
        return !nan && min_x <= v.max_x && min_y <= v.max_y && max_x >= v.min_x && max_y >= v.min_y;
    }
};

// The relief of the cells in range plus one column and one row further (what
// their side faces look at), computed once.
class ReliefMap {
  public:
    ReliefMap(const Grid& grid, const ZWeights& weights, const CellRange& range)
        : x0_(range.x0), y0_(range.y0), cols_(std::min(range.x1 + 1, grid.width) - range.x0) {
        const std::uint64_t y_end = std::min(range.y1 + 1, grid.height);
        z_.reserve(cols_ * (y_end - y0_));
        for (std::uint64_t y = y0_; y < y_end; ++y)
            for (std::uint64_t x = x0_; x < x0_ + cols_; ++x)
                z_.push_back(weights.z_of(grid, grid.index(x, y)));
    }
    float at(std::uint64_t x, std::uint64_t y) const { return z_[(y - y0_) * cols_ + (x - x0_)]; }

  private:
    std::uint64_t x0_;
    std::uint64_t y0_;
    std::uint64_t cols_;
    std::vector<float> z_;
};

// One visible cell ready to draw.
struct CellDraw {
    std::uint64_t x = 0;
    std::uint64_t y = 0;
    std::uint64_t idx = 0;
    float fx = 0;
    float fy = 0;
    float depth = 0;  // x + y
    float z = 0;
    float z_right = 0;  // relief of the next cell along x, 0 past the last column
    float z_front = 0;  // relief of the next cell along y, 0 past the last row
    Rgba rgba{};
    std::array<PlanPoint, 4> top{};
};

class PlanBuilder {
  public:
    PlanBuilder(const World& world, const IsoProjector& proj, const ZWeights& weights,
                const PlanConfig& config, const Viewport* window)
        : world_(world), proj_(proj), weights_(weights), config_(config), window_(window) {
        if (const auto* heat = std::get_if<render_mode::Heatmap>(&config.mode)) heat_layer_ = heat->layer;
    }

    void reserve(const CellRange& cells, std::uint64_t trail_points) {
        const std::uint64_t agents = world_.lemmings.size();
        const std::uint64_t concepts = world_.conceptos.items.size();
        // At most eight details per cell: reserved, not touched, so the list
        // never moves while the cells are drawn.
        const std::uint64_t details = config_.texture ? 8 * cells.count() : 0;
        plan_.quads.reserve(2 * agents + 4 * concepts + trail_points + details);
        plan_.polygons.reserve(3 * cells.count());
        plan_.glyphs.reserve(concepts);
    }

    void cells(const CellRange& range);
    void concepts();
    void agents(std::span<const std::uint8_t> clusters);
    void sort_and_bound();
    void trails(std::span<const TrailPoints> frames);

    RenderPlan take() { return std::move(plan_); }

  private:
    PlanPoint project(float gx, float gy, float h) const { return proj_.project(gx, gy, h); }
    bool cell_visible(const CellDraw& cell) const;
    std::optional<CellDraw> prepare(const ReliefMap& relief, std::uint64_t x, std::uint64_t y) const;
    bool has_terraces(const CellDraw& cell) const;
    void terrace(const CellDraw& cell, std::uint32_t i);
    void top_face(const CellDraw& cell);
    void right_face(const CellDraw& cell);
    void front_face(const CellDraw& cell);
    bool diagonal_order_holds(const CellRange& range) const;
    std::uint64_t cell_index_under(float px, float py) const {
        const auto [cx, cy] = world_.grid.clamp_cell(px, py);
        return world_.grid.index(cx, cy);
    }

    const World& world_;
    const IsoProjector& proj_;
    const ZWeights& weights_;
    const PlanConfig& config_;
    const Viewport* window_;
    std::optional<RenderLayer> heat_layer_;
    RenderPlan plan_;
    bool polygons_sorted_ = false;  // drawn in painter's order already
    std::size_t sorted_quads_ = 0;  // quads at the front in painter's order already
};

bool PlanBuilder::cell_visible(const CellDraw& cell) const {
    if (window_ == nullptr) return true;
    // Everything a cell draws lies over its four corners, between the ground
    // and its top, or down to a lower neighbour under a side face.
    const float z = cell.z;
    float lo = std::min(0.0f, z), hi = std::max(0.0f, z);
    if (z > cell.z_right) lo = std::min(lo, cell.z_right);
    if (z > cell.z_front) lo = std::min(lo, cell.z_front);
    Extent box;
    for (const auto& [gx, gy] :
         {std::pair{cell.fx - 0.5f, cell.fy - 0.5f}, std::pair{cell.fx + 0.5f, cell.fy - 0.5f},
          std::pair{cell.fx + 0.5f, cell.fy + 0.5f}, std::pair{cell.fx - 0.5f, cell.fy + 0.5f}}) {
        for (const float h : {lo, hi, z}) {
            const PlanPoint p = project(gx, gy, h);
            box.add(p.x, p.y);
        }
    }
    return box.meets(*window_);
}

std::optional<CellDraw> PlanBuilder::prepare(const ReliefMap& relief, std::uint64_t x,
                                             std::uint64_t y) const {
    CellDraw cell;
    cell.x = x;
    cell.y = y;
    cell.fx = static_cast<float>(x);
    cell.fy = static_cast<float>(y);
    cell.z = relief.at(x, y);
    // Past the last column or row a side face goes down to the ground.
    cell.z_right = x + 1 < world_.grid.width ? relief.at(x + 1, y) : 0.0f;
    cell.z_front = y + 1 < world_.grid.height ? relief.at(x, y + 1) : 0.0f;
    if (!cell_visible(cell)) return std::nullopt;
    const float fx = cell.fx, fy = cell.fy, z = cell.z;
    cell.top = {project(fx - 0.5f, fy - 0.5f, z), project(fx + 0.5f, fy - 0.5f, z),
                project(fx + 0.5f, fy + 0.5f, z), project(fx - 0.5f, fy + 0.5f, z)};
    cell.idx = world_.grid.index(x, y);
    cell.rgba = heat_layer_ ? heatmap_color(world_, cell.idx, config_.palette, *heat_layer_)
                            : cell_color(world_, cell.idx, config_.palette);
    cell.depth = fx + fy;
    return cell;
}

bool PlanBuilder::has_terraces(const CellDraw& cell) const {
    return config_.terrace_levels > 0 && cell.z > config_.terrace_min_z;
}

// Slab i of n: shrinks and brightens upward; slab 0 is the whole cell on the ground.
void PlanBuilder::terrace(const CellDraw& cell, std::uint32_t i) {
    const std::uint32_t levels = config_.terrace_levels;
    const float t = static_cast<float>(i) / static_cast<float>(levels);
    const float half = 0.5f * (1.0f - 0.18f * t);
    const float shade = 0.6f + 0.35f * t;
    const float h = t * cell.z;
    const float fx = cell.fx, fy = cell.fy;
    plan_.polygons.push_back({{project(fx - half, fy - half, h), project(fx + half, fy - half, h),
                               project(fx + half, fy + half, h), project(fx - half, fy + half, h)},
                              shaded(cell.rgba, shade),
                              cell.depth - 0.001f * static_cast<float>(levels - i)});
}

void PlanBuilder::top_face(const CellDraw& cell) {
    const std::array<PlanPoint, 4>& top = cell.top;
    plan_.polygons.push_back({top, cell.rgba, cell.depth});
    if (!config_.texture) return;
    const FaceSpot face{(top[0].x + top[2].x) / 2.0f, (top[0].y + top[2].y) / 2.0f,
                        (std::fabs(top[1].x - top[0].x) + std::fabs(top[1].y - top[2].y)) / 4.0f, cell.depth};
    add_texture(plan_.quads, world_, cell.idx, static_cast<std::uint32_t>(cell.x),
                static_cast<std::uint32_t>(cell.y), face, config_.palette);
}

// Toward larger x: from the top's right edge down to the neighbour's height.
void PlanBuilder::right_face(const CellDraw& cell) {
    if (!(cell.z > cell.z_right)) return;
    const float zr = cell.z_right;
    plan_.polygons.push_back({{cell.top[1], cell.top[2], project(cell.fx + 0.5f, cell.fy + 0.5f, zr),
                               project(cell.fx + 0.5f, cell.fy - 0.5f, zr)},
                              shaded(cell.rgba, 0.72f),
                              cell.depth + 0.3f});
}

// Toward larger y: from the top's front edge down to the neighbour's height.
void PlanBuilder::front_face(const CellDraw& cell) {
    if (!(cell.z > cell.z_front)) return;
    const float zf = cell.z_front;
    plan_.polygons.push_back({{cell.top[2], project(cell.fx + 0.5f, cell.fy + 0.5f, zf),
                               project(cell.fx - 0.5f, cell.fy + 0.5f, zf), cell.top[3]},
                              shaded(cell.rgba, 0.55f),
                              cell.depth + 0.4f});
}

// Whether drawing diagonal by diagonal gives the sorted order outright: every
// group of a diagonal (each terrace slab, tops, right faces, front faces) must
// have one depth, strictly above the group before it, across all diagonals.
bool PlanBuilder::diagonal_order_holds(const CellRange& range) const {
    constexpr std::uint64_t kExactIntegers = std::uint64_t{1} << 23;
    const std::uint32_t levels = config_.terrace_levels;
    if (levels > 500 || range.x1 + range.y1 >= kExactIntegers) return false;
    float previous = -std::numeric_limits<float>::infinity();
    const auto next = [&previous](float depth) {
        const bool rises = depth > previous;
        previous = depth;
        return rises;
    };
    for (std::uint64_t d = range.x0 + range.y0; d + 2 <= range.x1 + range.y1; ++d) {
        const float depth = static_cast<float>(d);
        for (std::uint32_t i = 0; i < levels; ++i)
            if (!next(depth - 0.001f * static_cast<float>(levels - i))) return false;
        if (!next(depth) || !next(depth + 0.3f) || !next(depth + 0.4f)) return false;
    }
    return true;
}

void PlanBuilder::cells(const CellRange& range) {
    if (range.empty()) return;
    const ReliefMap relief(world_.grid, weights_, range);
    if (!diagonal_order_holds(range)) {
        for (std::uint64_t y = range.y0; y < range.y1; ++y) {
            for (std::uint64_t x = range.x0; x < range.x1; ++x) {
                const std::optional<CellDraw> cell = prepare(relief, x, y);
                if (!cell) continue;
                if (has_terraces(*cell))
                    for (std::uint32_t i = 0; i < config_.terrace_levels; ++i)
                        terrace(*cell, i);
                top_face(*cell);
                right_face(*cell);
                front_face(*cell);
            }
        }
        return;
    }
    // Diagonal by diagonal (x + y), cells of a diagonal in row order, each group
    // of equal depth in turn: the order a stable sort of the row-by-row drawing
    // gives, reached without sorting. Texture details come out sorted too.
    std::vector<CellDraw> diagonal;
    diagonal.reserve(std::min(range.x1 - range.x0, range.y1 - range.y0));
    for (std::uint64_t d = range.x0 + range.y0; d + 2 <= range.x1 + range.y1; ++d) {
        diagonal.clear();
        const std::uint64_t y_first = std::max(range.y0, d >= range.x1 - 1 ? d - (range.x1 - 1) : 0);
        const std::uint64_t y_last = std::min(range.y1 - 1, d - range.x0);
        for (std::uint64_t y = y_first; y <= y_last; ++y)
            if (std::optional<CellDraw> cell = prepare(relief, d - y, y)) diagonal.push_back(*cell);
        for (std::uint32_t i = 0; i < config_.terrace_levels; ++i)
            for (const CellDraw& cell : diagonal)
                if (has_terraces(cell)) terrace(cell, i);
        for (const CellDraw& cell : diagonal)
            top_face(cell);
        for (const CellDraw& cell : diagonal)
            right_face(cell);
        for (const CellDraw& cell : diagonal)
            front_face(cell);
    }
    polygons_sorted_ = true;
    sorted_quads_ = plan_.quads.size();
}

void PlanBuilder::concepts() {
    const Palette& pal = config_.palette;
    const float size = config_.concept_size;
    for (const Concepto& c : world_.conceptos.items) {
        const float px = c.pos_x;
        const float py = c.pos_y;
        const float z = weights_.z_of(world_.grid, cell_index_under(px, py));
        const float depth = px + py;
        const float halo = 2.0f * c.radius * config_.halo_scale;
        const float raised = z + config_.concept_lift;
        const PlanPoint body = project(px, py, raised);
        const std::array<Quad, 4> quads{
            centred_quad(project(px, py, 0.0f), halo, halo, pal.halo, depth - 0.5f),
            centred_quad(project(px + raised * config_.shadow_dx, py + raised * config_.shadow_dy, 0.0f),
                         1.4f * size, 0.7f * size, pal.shadow, depth - 0.4f),
            centred_quad(project(px, py, z), 1.35f * size, 1.35f * size, pal.concept_base, depth + 0.5f),
            centred_quad(body, size, size, pal.concept_, depth + 0.75f),
        };
        const float icon = 1.7f * size;
        std::vector<SpritePrim> prims =
            sprite_prims(c.sprite_id, body.x, body.y - 0.08f * icon, icon, pal.concept_);
        const float text = 1.15f * size;
        const std::optional<Glyph> glyph =
            prims.empty() && c.sprite_id != 0
                ? std::optional<Glyph>{{U'?', body.x - 0.4f * text, body.y - 0.6f * text, text, kGlyphInk,
                                        depth + 0.85f}}
                : std::nullopt;

        if (window_ != nullptr) {
            // Drawn when near the window, or when any of its parts reaches into it
            // (a raised concept's halo and shadow lie far below its marker).
            const float reach = 2.0f * std::fmax(config_.halo_scale * c.radius, size);
            Extent parts;
            for (const Quad& q : quads)
                parts.add(q);
            // The icon fits in a square of its size around its centre.
            parts.add(body.x - icon, body.y - icon);
            parts.add(body.x + icon, body.y + icon);
            if (!reaches(*window_, project(px, py, z), reach) && !parts.meets(*window_)) continue;
        }
        plan_.quads.insert(plan_.quads.end(), quads.begin(), quads.end());
        std::move(prims.begin(), prims.end(), std::back_inserter(plan_.sprites));
        if (glyph) plan_.glyphs.push_back(*glyph);
    }
}

void PlanBuilder::agents(std::span<const std::uint8_t> clusters) {
    const Lemmings& agents = world_.lemmings;
    suite::check(agents.y.size() >= agents.x.size(), "la columna y de los lemmings es más corta que la x");
    const Palette& pal = config_.palette;
    const float size = config_.lemming_size;
    for (std::size_t i = 0; i < agents.x.size(); ++i) {
        const float px = agents.x[i];
        const float py = agents.y[i];
        const float lift = weights_.z_of(world_.grid, cell_index_under(px, py)) + config_.lemming_lift;
        const float depth = px + py;
        const PlanPoint centre = project(px, py, lift);
        const Quad shadow =
            centred_quad(project(px + lift * config_.shadow_dx, py + lift * config_.shadow_dy, 0.0f),
                         0.9f * size, 0.5f * size, pal.shadow, depth + 0.3f);
        const Rgba& colour = i < clusters.size() && clusters[i] < std::size(kTribeColours)
                                 ? kTribeColours[clusters[i]]
                                 : pal.lemming;
        const Quad body = centred_quad(centre, size, size, colour, depth + 0.5f);
        if (window_ != nullptr && !reaches(*window_, centre, 1.5f * size)) {
            // A high agent's shadow may reach the window without its body.
            Extent parts;
            parts.add(shadow);
            parts.add(body);
            if (!parts.meets(*window_)) continue;
        }
        plan_.quads.push_back(shadow);
        plan_.quads.push_back(body);
    }
}

void PlanBuilder::sort_and_bound() {
    stable_depth_sort_after(plan_.quads, sorted_quads_);
    if (!polygons_sorted_) depth_sort(plan_.polygons);
    plan_.bounds = plan_bounds(plan_.quads, plan_.polygons);
}

void PlanBuilder::trails(std::span<const TrailPoints> frames) {
    if (frames.empty()) return;
    const std::size_t sorted_end = plan_.quads.size();
    const float n = static_cast<float>(frames.size());
    const float side = 0.45f * config_.lemming_size;
    const float height = 0.5f * config_.lemming_lift;
    const Rgba& body = config_.palette.lemming;
    // The newest frame is where the agents are now: not drawn twice.
    for (std::size_t f = 0; f + 1 < frames.size(); ++f) {
        const float t = static_cast<float>(f + 1) / n;
        const Rgba colour{body[0], body[1], body[2], 0.1f + 0.4f * t};
        for (const auto& [qx, qy] : frames[f])
            plan_.quads.push_back(centred_quad(project(qx, qy, height), side, side, colour, qx + qy + 0.25f));
    }
    Viewport& b = plan_.bounds;
    for (std::size_t i = sorted_end; i < plan_.quads.size(); ++i) {
        const Quad& q = plan_.quads[i];
        if (q.x < b.min_x) b.min_x = q.x;
        if (q.y < b.min_y) b.min_y = q.y;
        if (q.x + q.w > b.max_x) b.max_x = q.x + q.w;
        if (q.y + q.h > b.max_y) b.max_y = q.y + q.h;
    }
    stable_depth_sort_after(plan_.quads, sorted_end);
}

std::uint64_t trail_points(std::span<const TrailPoints> frames) {
    std::uint64_t n = 0;
    for (std::size_t f = 0; f + 1 < frames.size(); ++f)
        n += frames[f].size();
    return n;
}

RenderPlan build(const World& world, const IsoProjector& proj, const ZWeights& weights,
                 const PlanConfig& config, const PlanExtras& extras, const Viewport* window) {
    PlanBuilder builder(world, proj, weights, config, window);
    const CellRange range = window != nullptr ? candidate_cells(world.grid, proj, weights, *window)
                                              : CellRange{0, world.grid.width, 0, world.grid.height};
    builder.reserve(range, trail_points(extras.trails));
    builder.cells(range);
    builder.concepts();
    builder.agents(extras.clusters);
    builder.sort_and_bound();
    builder.trails(extras.trails);
    return builder.take();
}

}  // namespace

RenderPlan build_plan(const World& world, const IsoProjector& proj, const ZWeights& weights,
                      const PlanConfig& config) {
    return build(world, proj, weights, config, PlanExtras{}, nullptr);
}

RenderPlan build_plan(const World& world, const IsoProjector& proj, const ZWeights& weights,
                      const PlanConfig& config, const PlanExtras& extras) {
    return build(world, proj, weights, config, extras, nullptr);
}

RenderPlan build_plan_culled(const World& world, const IsoProjector& proj, const ZWeights& weights,
                             const PlanConfig& config, const Viewport& window) {
    return build(world, proj, weights, config, PlanExtras{}, &window);
}

RenderPlan cull_plan(RenderPlan plan, float width, float height, float margin) {
    const Viewport& b = plan.bounds;
    const float ox = width / 2.0f - (b.min_x + b.max_x) / 2.0f;
    const float oy = height / 2.0f - (b.min_y + b.max_y) / 2.0f;
    // Inclusive; a NaN coordinate fails.
    const auto inside = [&](float x, float y, float w, float h) {
        return -margin <= x + ox + w && x + ox <= width + margin && -margin <= y + oy + h &&
               y + oy <= height + margin;
    };
    std::erase_if(plan.quads, [&](const Quad& q) { return !inside(q.x, q.y, q.w, q.h); });
    std::erase_if(plan.polygons, [&](const Polygon& p) {
        float x0 = p.points[0].x, x1 = x0, y0 = p.points[0].y, y1 = y0;
        for (const PlanPoint& pt : p.points) {
            if (std::isnan(pt.x) || std::isnan(pt.y)) return true;
            x0 = std::min(x0, pt.x);
            x1 = std::max(x1, pt.x);
            y0 = std::min(y0, pt.y);
            y1 = std::max(y1, pt.y);
        }
        return !inside(x0, y0, x1 - x0, y1 - y0);
    });
    return plan;
}

}  // namespace florvane
