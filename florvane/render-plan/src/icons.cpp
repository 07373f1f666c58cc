/*
 * Turns a sprite id into a list of vector primitives for a map icon. sprite_prims looks the id up
 * in kIcons and builds an IconPen on its output vector. It then calls that icon's draw function,
 * which appends fills, strokes and discs. The pen converts each offset, given in units of the icon
 * size, into plan coordinates around the centre (cx, cy). The table's prims count only sizes the
 * reserve, and ids with no draw function yield an empty list.
 */
#include "florvane-render-plan/icons.hpp"

#include <initializer_list>
#include <utility>

namespace florvane {

namespace {

constexpr Rgba kDark{0.07f, 0.07f, 0.1f, 1.0f};
constexpr float kLine = 0.085f;  // line width of the icons, times S

using Offsets = std::initializer_list<std::pair<float, float>>;

// Builds primitives from offsets in units of the icon size around its centre.
class IconPen {
  public:
    // The pen keeps a reference to out, so it must not outlive that vector; every primitive it
    // makes is appended to out.
    IconPen(float cx, float cy, float size, std::vector<SpritePrim>& out)
        : cx_(cx), cy_(cy), size_(size), out_(out) {}

    void fill(Offsets offsets, const Rgba& rgba) { out_.emplace_back(sprite::Fill{points(offsets), rgba}); }
    // `width` is in plan units.
    void stroke(Offsets offsets, const Rgba& rgba, float width) {
        out_.emplace_back(sprite::Stroke{points(offsets), rgba, width});
    }
    // A stroke of the icons' usual line width.
    void stroke_line(Offsets offsets, const Rgba& rgba) { stroke(offsets, rgba, kLine * size_); }
    // Both the centre and the radius are in icon-size units.
    void disc(float a, float b, float radius, const Rgba& rgba) {
        out_.emplace_back(sprite::Disc{rgba, at(a, b), radius * size_});
    }
    float size() const { return size_; }

  private:
    // For example, offset (0.5, -0.25) with size 20 around (100, 50) lands at (110, 45).
    PlanPoint at(float a, float b) const { return {cx_ + a * size_, cy_ + b * size_}; }
    std::vector<PlanPoint> points(Offsets offsets) const {
        std::vector<PlanPoint> pts;
        pts.reserve(offsets.size());
        for (const auto& [a, b] : offsets)
            pts.push_back(at(a, b));
        return pts;
    }

    float cx_;
    float cy_;
    float size_;
    std::vector<SpritePrim>& out_;
};

// The walls use a fixed colour; the roof and the cross are dark. The accent colour is unused.
void church(IconPen& pen, const Rgba&) {
    pen.fill({{-0.28f, 0.5f}, {-0.28f, -0.05f}, {0.28f, -0.05f}, {0.28f, 0.5f}}, {0.86f, 0.71f, 0.33f, 1.0f});
    pen.fill({{-0.38f, -0.05f}, {0.0f, -0.32f}, {0.38f, -0.05f}}, kDark);
    pen.stroke_line({{0.0f, -0.32f}, {0.0f, -0.6f}}, kDark);
    pen.stroke_line({{-0.11f, -0.5f}, {0.11f, -0.5f}}, kDark);
}

void bank(IconPen& pen, const Rgba&) {
    constexpr Rgba stone{0.78f, 0.78f, 0.83f, 1.0f};
    // The columns are 1.3 times the usual line width.
    const float column = (kLine * pen.size()) * 1.3f;
    pen.fill({{-0.46f, 0.02f}, {0.0f, -0.3f}, {0.46f, 0.02f}}, stone);
    pen.stroke({{-0.28f, 0.06f}, {-0.28f, 0.42f}}, stone, column);
    pen.stroke({{0.0f, 0.06f}, {0.0f, 0.42f}}, stone, column);
    pen.stroke({{0.28f, 0.06f}, {0.28f, 0.42f}}, stone, column);
    pen.fill({{-0.46f, 0.42f}, {0.46f, 0.42f}, {0.46f, 0.52f}, {-0.46f, 0.52f}}, kDark);
}

void house(IconPen& pen, const Rgba&) {
    pen.fill({{-0.3f, 0.5f}, {-0.3f, 0.02f}, {0.3f, 0.02f}, {0.3f, 0.5f}}, {0.81f, 0.46f, 0.31f, 1.0f});
    pen.fill({{-0.42f, 0.02f}, {0.0f, -0.34f}, {0.42f, 0.02f}}, kDark);
    pen.fill({{-0.09f, 0.5f}, {-0.09f, 0.2f}, {0.09f, 0.2f}, {0.09f, 0.5f}}, kDark);
}

void flask(IconPen& pen, const Rgba& accent) {
    pen.fill({{-0.1f, -0.06f}, {0.1f, -0.06f}, {0.32f, 0.48f}, {-0.32f, 0.48f}}, {0.31f, 0.71f, 0.86f, 1.0f});
    pen.stroke_line({{-0.1f, -0.42f}, {-0.1f, -0.06f}}, kDark);
    pen.stroke_line({{0.1f, -0.42f}, {0.1f, -0.06f}}, kDark);
    pen.stroke_line({{-0.16f, -0.42f}, {0.16f, -0.42f}}, kDark);
    // The flask's only accent-coloured part is the small disc inside it.
    pen.disc(0.05f, 0.3f, 0.07f, accent);
}

void sun(IconPen& pen, const Rgba&) {
    constexpr Rgba gold{0.98f, 0.82f, 0.26f, 1.0f};
    // Eight rays at 45° steps, each running from radius 0.3 to 0.5 (0.2121 and 0.3535 are those
    // radii over √2), around a core disc.
    pen.stroke_line({{0.3f, 0.0f}, {0.5f, 0.0f}}, gold);
    pen.stroke_line({{0.2121f, -0.2121f}, {0.3535f, -0.3535f}}, gold);
    pen.stroke_line({{0.0f, -0.3f}, {0.0f, -0.5f}}, gold);
    pen.stroke_line({{-0.2121f, -0.2121f}, {-0.3535f, -0.3535f}}, gold);
    pen.stroke_line({{-0.3f, 0.0f}, {-0.5f, 0.0f}}, gold);
    pen.stroke_line({{-0.2121f, 0.2121f}, {-0.3535f, 0.3535f}}, gold);
    pen.stroke_line({{0.0f, 0.3f}, {0.0f, 0.5f}}, gold);
    pen.stroke_line({{0.2121f, 0.2121f}, {0.3535f, 0.3535f}}, gold);
    pen.disc(0.0f, 0.0f, 0.22f, gold);
}

void moon(IconPen& pen, const Rgba& accent) {
    pen.disc(0.0f, 0.0f, 0.34f, {0.92f, 0.92f, 0.8f, 1.0f});
    // The accent disc is appended after the pale one and offset from it, so where it covers the
    // pale disc only a crescent stays visible.
    pen.disc(0.18f, -0.07f, 0.3f, accent);
}

void star(IconPen& pen, const Rgba&) {
    // Ten vertices alternate between the outer radius of 0.5 and an inner radius of about 0.21,
    // giving a five-pointed star.
    pen.fill({{0.4755f, 0.1545f},
              {0.12348f, 0.16989f},
              {0.0f, 0.5f},
              {-0.12348f, 0.16989f},
              {-0.4755f, 0.1545f},
              {-0.19971f, -0.06489f},
              {-0.294f, -0.4045f},
              {0.0f, -0.21f},
              {0.294f, -0.4045f},
              {0.19971f, -0.06489f}},
             {0.96f, 0.81f, 0.36f, 1.0f});
}

void chacana(IconPen& pen, const Rgba& accent) {
    // A stepped cross: twelve vertices trace arms 0.34 wide that reach 0.5 from the centre.
    pen.fill({{-0.17f, -0.5f},
              {0.17f, -0.5f},
              {0.17f, -0.17f},
              {0.5f, -0.17f},
              {0.5f, 0.17f},
              {0.17f, 0.17f},
              {0.17f, 0.5f},
              {-0.17f, 0.5f},
              {-0.17f, 0.17f},
              {-0.5f, 0.17f},
              {-0.5f, -0.17f},
              {-0.17f, -0.17f}},
             {0.82f, 0.36f, 0.3f, 1.0f});
    pen.disc(0.0f, 0.0f, 0.1f, accent);
}

struct Icon {
    void (*draw)(IconPen&, const Rgba&);
    // Must match the number of primitives draw appends; it is used only for the reserve.
    std::size_t prims;
};

// Icons by sprite id; id 0 has none.
constexpr Icon kIcons[] = {
    {nullptr, 0}, {church, 4}, {bank, 5}, {house, 3},   {flask, 5},
    {sun, 9},     {moon, 2},   {star, 1}, {chacana, 2},
};

}  // namespace

std::vector<SpritePrim> sprite_prims(std::uint32_t sprite_id, float cx, float cy, float size,
                                     const Rgba& accent) {
    std::vector<SpritePrim> out;
    // Ids past the table, and id 0, give an empty list rather than an out-of-range read or a null
    // call.
    if (sprite_id >= std::size(kIcons) || kIcons[sprite_id].draw == nullptr) return out;
    const Icon& icon = kIcons[sprite_id];
    out.reserve(icon.prims);
    IconPen pen(cx, cy, size, out);
    icon.draw(pen, accent);
    return out;
}

}  // namespace florvane
