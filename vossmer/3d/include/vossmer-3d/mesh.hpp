#pragma once
// Plain triangle meshes for the mesh renderer: the vertex record and three
// generators (the unit cube, a transformed cube appended to growing arrays and
// a latitude/longitude sphere). Indices are 16-bit, so a mesh holds at most
// 65,536 vertices; the generators refuse to go past that rather than wrap.

#include <vossmer-3d/error.hpp>
#include <vossmer-3d/math.hpp>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <vector>

namespace vossmer::v3d {

// The most vertices a 16-bit index reaches.
inline constexpr std::size_t kMaxMeshVertices = 65536;

struct Vertex3d {
    Vec3 pos;
    Vec3 color;  // RGB, nominally 0..1, passed to the shader unchanged

    // Appends 24 bytes: pos x, y, z then color r, g, b, little-endian floats.
    void write_to(std::vector<std::uint8_t>& out) const;

    bool operator==(const Vertex3d&) const = default;
};

struct Mesh {
    std::vector<Vertex3d> vertices;
    std::vector<std::uint16_t> indices;  // a triangle list
};

// The cube of side 1 around the origin: 8 corners coloured position + 0.5 and
// 12 triangles winding counter-clockwise seen from outside.
Mesh cube();

// Appends the unit cube's 8 corners through `transform` (x, y, z of the
// product, no perspective divide) in `color`, and its 36 indices plus the old
// vertex count. Returns false and changes nothing when the result would hold
// more than 65,536 vertices.
[[nodiscard]] bool push_cube(std::vector<Vertex3d>& vertices, std::vector<std::uint16_t>& indices,
                             const Mat4& transform, Vec3 color);

struct SphereMesh {
    std::vector<Vec3> positions;  // on the unit sphere, y up
    std::vector<std::uint16_t> indices;
};

// Stacks below 3 count as 2, slices below 4 as 3; (S + 1)(L + 1) positions
// ring by ring from the north pole, the seam and the poles repeated, and S·L·6
// indices winding clockwise seen from outside. Refuses counts giving more than
// 65,536 positions.
[[nodiscard]] std::expected<SphereMesh, Error3d> uv_sphere(std::uint32_t stacks, std::uint32_t slices);

// Each position p as a vertex of colour p + 0.5.
std::vector<Vertex3d> vertices_from_positions(std::span<const Vec3> positions);

// Appends a little-endian float (shared by the serialisers of the 3D drawers).
void append_f32(std::vector<std::uint8_t>& out, float value);

}  // namespace vossmer::v3d
