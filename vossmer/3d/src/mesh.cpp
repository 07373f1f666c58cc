/*
 * Builds indexed meshes on the CPU and turns vertices into little-endian bytes for GPU buffers.
 * cube and push_cube share one eight-corner unit cube and its 36 indices. push_cube appends a
 * transformed copy to a growing batch under the vertex limit. uv_sphere builds a
 * latitude-longitude grid of unit-sphere positions, and vertices_from_positions colours points by
 * their coordinates.
 */
#include "vossmer-3d/mesh.hpp"

#include <array>
#include <bit>

namespace vossmer::v3d {

namespace {

constexpr std::array<Vec3, 8> kCorners{{
    {-0.5f, -0.5f, -0.5f},
    {0.5f, -0.5f, -0.5f},
    {0.5f, 0.5f, -0.5f},
    {-0.5f, 0.5f, -0.5f},
    {-0.5f, -0.5f, 0.5f},
    {0.5f, -0.5f, 0.5f},
    {0.5f, 0.5f, 0.5f},
    {-0.5f, 0.5f, 0.5f},
}};

// Back, front, left, right, bottom, top; two triangles each.
constexpr std::array<std::uint16_t, 36> kCubeIndices{
    0, 2, 1, 0, 3, 2,  // z = -0.5
    4, 5, 6, 4, 6, 7,  // z = +0.5
    0, 4, 7, 0, 7, 3,  // x = -0.5
    1, 2, 6, 1, 6, 5,  // x = +0.5
    0, 1, 5, 0, 5, 4,  // y = -0.5
    3, 7, 6, 3, 6, 2,  // y = +0.5
};

// Maps coordinates in [-0.5, 0.5] to colours in [0, 1]; (0.5, -0.5, 0.5) gives (1, 0, 1).
Vec3 shade_of(Vec3 p) {
    return p + Vec3{0.5f, 0.5f, 0.5f};
}

}  // namespace

void append_f32(std::vector<std::uint8_t>& out, float value) {
    // Writes the bits low byte first, whatever the host byte order.
    const auto bits = std::bit_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(bits >> shift));
}

void Vertex3d::write_to(std::vector<std::uint8_t>& out) const {
    for (float f : {pos.x, pos.y, pos.z, color.x, color.y, color.z})
        append_f32(out, f);
}

Mesh cube() {
    Mesh mesh;
    mesh.vertices.reserve(kCorners.size());
    for (Vec3 c : kCorners)
        mesh.vertices.push_back({c, shade_of(c)});
    mesh.indices.assign(kCubeIndices.begin(), kCubeIndices.end());
    return mesh;
}

bool push_cube(std::vector<Vertex3d>& vertices, std::vector<std::uint16_t>& indices, const Mat4& transform,
               Vec3 color) {
    // Returns false and leaves both vectors untouched when eight more corners would pass
    // kMaxMeshVertices.
    if (vertices.size() + kCorners.size() > kMaxMeshVertices) return false;
    const auto base = static_cast<std::uint16_t>(vertices.size());
    for (Vec3 c : kCorners) {
        const Vec4 p = transform * Vec4{c.x, c.y, c.z, 1.0f};
        vertices.push_back({{p.x, p.y, p.z}, color});
    }
    for (std::uint16_t i : kCubeIndices)
        indices.push_back(static_cast<std::uint16_t>(i + base));
    return true;
}

std::expected<SphereMesh, Error3d> uv_sphere(std::uint32_t stacks, std::uint32_t slices) {
    // Too few stacks become 2 and too few slices become 3: stacks 0, 1 or 2 all give 2, and slices
    // 0 to 3 all give 3.
    const std::uint64_t s = stacks < 3 ? 2 : stacks;
    const std::uint64_t l = slices < 4 ? 3 : slices;
    // Each factor alone past the limit first, so that the product cannot overflow.
    if (s + 1 > kMaxMeshVertices || l + 1 > kMaxMeshVertices || (s + 1) * (l + 1) > kMaxMeshVertices)
        return std::unexpected(Error3d::TooManyVertices);

    constexpr float kPi = 3.1415927f;
    constexpr float kTau = 6.2831855f;
    SphereMesh mesh;
    mesh.positions.reserve((s + 1) * (l + 1));
    mesh.indices.reserve(s * l * 6);
    // Rows run from phi = 0 (y = 1) to phi = π (y = -1). Each row repeats its first vertex at
    // theta = 2π, so the seam has its own vertices.
    for (std::uint64_t i = 0; i <= s; ++i) {
        const float phi = static_cast<float>(i) / static_cast<float>(s) * kPi;
        for (std::uint64_t j = 0; j <= l; ++j) {
            const float theta = static_cast<float>(j) / static_cast<float>(l) * kTau;
            mesh.positions.push_back(
                {std::cos(theta) * std::sin(phi), std::cos(phi), std::sin(theta) * std::sin(phi)});
        }
    }
    for (std::uint64_t i = 0; i < s; ++i)
        for (std::uint64_t j = 0; j < l; ++j) {
            // a is a grid vertex and b the one below it in the next row, giving two triangles per
            // quad. With stacks 2 and slices 3 there are 3 × 4 = 12 positions and 2 × 3 × 6 = 36
            // indices.
            const auto a = static_cast<std::uint16_t>(i * (l + 1) + j);
            const auto b = static_cast<std::uint16_t>(a + l + 1);
            for (std::uint16_t k : {a, b, static_cast<std::uint16_t>(a + 1),
                                    static_cast<std::uint16_t>(a + 1), b, static_cast<std::uint16_t>(b + 1)})
                mesh.indices.push_back(k);
        }
    return mesh;
}

std::vector<Vertex3d> vertices_from_positions(std::span<const Vec3> positions) {
    std::vector<Vertex3d> out;
    out.reserve(positions.size());
    for (Vec3 p : positions)
        out.push_back({p, shade_of(p)});
    return out;
}

}  // namespace vossmer::v3d
