#pragma once
// The small vector and matrix vocabulary of the 3D renderers: float and integer
// triples, four-component vectors and a column-major 4 × 4 matrix, laid out as
// the GPU reads them. Also the NaN-aware min, max and clamp every 3D computation
// uses: where one operand is NaN they take the other.

#include <array>
#include <cmath>
#include <cstdint>

namespace vossmer::v3d {

// max(a, b) that returns the other operand when one is NaN (std::max does not).
// Written as comparisons rather than std::fmax so that it inlines.
inline float max_of(float a, float b) {
    if (a > b) return a;
    return b == b ? b : a;
}
// min(a, b) that returns the other operand when one is NaN.
inline float min_of(float a, float b) {
    if (a < b) return a;
    return b == b ? b : a;
}
// v limited to [lo, hi]; NaN gives lo.
inline float clamp_of(float v, float lo, float hi) {
    return min_of(max_of(v, lo), hi);
}

struct Vec3 {
    float x = 0;
    float y = 0;
    float z = 0;
    bool operator==(const Vec3&) const = default;
};

struct Vec4 {
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 0;
    bool operator==(const Vec4&) const = default;
};

// Unsigned sizes and cell coordinates (x = width, y = height, z = depth).
struct UVec3 {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t z = 0;
    bool operator==(const UVec3&) const = default;
};

// Signed brick coordinates, such as a scrolled window's origin.
struct IVec3 {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t z = 0;
    bool operator==(const IVec3&) const = default;
};

inline Vec3 operator+(Vec3 a, Vec3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3 operator-(Vec3 a, Vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3 operator*(float k, Vec3 v) {
    return {k * v.x, k * v.y, k * v.z};
}
inline float dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float length(Vec3 v) {
    return std::sqrt(dot(v, v));
}
// v divided by its length; a zero vector divides by zero (the caller avoids it).
inline Vec3 normalize(Vec3 v) {
    return (1.0f / length(v)) * v;
}

// A 4 × 4 matrix stored column by column: entry (row r, column c) is m[4c + r],
// the order in which a shader's std140 block takes it.
struct Mat4 {
    std::array<float, 16> m{};

    static Mat4 identity() {
        Mat4 i;
        for (int k = 0; k < 4; ++k)
            i.at(k, k) = 1.0f;
        return i;
    }

    float& at(int row, int col) { return m[static_cast<std::size_t>(4 * col + row)]; }
    float at(int row, int col) const { return m[static_cast<std::size_t>(4 * col + row)]; }

    bool operator==(const Mat4&) const = default;
};

Mat4 operator*(const Mat4& a, const Mat4& b);
Vec4 operator*(const Mat4& a, Vec4 v);

// The inverse, computed in double precision; a singular or non-finite matrix
// gives the zero matrix, which maps every point to the origin instead of to NaN.
Mat4 inverse(const Mat4& a);

}  // namespace vossmer::v3d
