/*
 * Row-major 4 × 4 float matrix maths through Mat4::at(row, col): products with matrices and with
 * vectors, and a general inverse. The inverse is computed in double precision and returns a
 * default-constructed Mat4 when the matrix can't be inverted or the result isn't finite.
 */
#include "vossmer-3d/math.hpp"

namespace vossmer::v3d {

// r(row, col) sums a(row, k) × b(k, col), so a * b applied to a column vector applies b first.
Mat4 operator*(const Mat4& a, const Mat4& b) {
    Mat4 r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a.at(row, k) * b.at(k, col);
            r.at(row, col) = sum;
        }
    return r;
}

Vec4 operator*(const Mat4& a, Vec4 v) {
    const float in[4] = {v.x, v.y, v.z, v.w};
    float out[4] = {};
    for (int row = 0; row < 4; ++row)
        for (int k = 0; k < 4; ++k)
            out[row] += a.at(row, k) * in[k];
    return {out[0], out[1], out[2], out[3]};
}

Mat4 inverse(const Mat4& a) {
    // Cofactors from the 2 × 2 minors of the top two and bottom two rows.
    double e[4][4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            e[r][c] = a.at(r, c);

    const double s0 = e[0][0] * e[1][1] - e[1][0] * e[0][1];
    const double s1 = e[0][0] * e[1][2] - e[1][0] * e[0][2];
    const double s2 = e[0][0] * e[1][3] - e[1][0] * e[0][3];
    const double s3 = e[0][1] * e[1][2] - e[1][1] * e[0][2];
    const double s4 = e[0][1] * e[1][3] - e[1][1] * e[0][3];
    const double s5 = e[0][2] * e[1][3] - e[1][2] * e[0][3];
    const double c5 = e[2][2] * e[3][3] - e[3][2] * e[2][3];
    const double c4 = e[2][1] * e[3][3] - e[3][1] * e[2][3];
    const double c3 = e[2][1] * e[3][2] - e[3][1] * e[2][2];
    const double c2 = e[2][0] * e[3][3] - e[3][0] * e[2][3];
    const double c1 = e[2][0] * e[3][2] - e[3][0] * e[2][2];
    const double c0 = e[2][0] * e[3][1] - e[3][0] * e[2][1];

    // The determinant is a sum of products of complementary 2 × 2 minors. For diag(2, 2, 2, 1): s0
    // = 4, c5 = 2 and the rest are 0, so det = 8.
    const double det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    // Singular or overflowing matrices give a default-constructed Mat4 rather than infinities or
    // NaN.
    if (det == 0.0 || !std::isfinite(det)) return Mat4{};
    const double k = 1.0 / det;

    // The adjugate scaled by 1/det; with the example above, inv[0][0] = e11 × c5 × k = 2 × 2 / 8 =
    // 0.5.
    const double inv[4][4] = {
        {(e[1][1] * c5 - e[1][2] * c4 + e[1][3] * c3) * k, (-e[0][1] * c5 + e[0][2] * c4 - e[0][3] * c3) * k,
         (e[3][1] * s5 - e[3][2] * s4 + e[3][3] * s3) * k, (-e[2][1] * s5 + e[2][2] * s4 - e[2][3] * s3) * k},
        {(-e[1][0] * c5 + e[1][2] * c2 - e[1][3] * c1) * k, (e[0][0] * c5 - e[0][2] * c2 + e[0][3] * c1) * k,
         (-e[3][0] * s5 + e[3][2] * s2 - e[3][3] * s1) * k, (e[2][0] * s5 - e[2][2] * s2 + e[2][3] * s1) * k},
        {(e[1][0] * c4 - e[1][1] * c2 + e[1][3] * c0) * k, (-e[0][0] * c4 + e[0][1] * c2 - e[0][3] * c0) * k,
         (e[3][0] * s4 - e[3][1] * s2 + e[3][3] * s0) * k, (-e[2][0] * s4 + e[2][1] * s2 - e[2][3] * s0) * k},
        {(-e[1][0] * c3 + e[1][1] * c1 - e[1][2] * c0) * k, (e[0][0] * c3 - e[0][1] * c1 + e[0][2] * c0) * k,
         (-e[3][0] * s3 + e[3][1] * s1 - e[3][2] * s0) * k, (e[2][0] * s3 - e[2][1] * s1 + e[2][2] * s0) * k},
    };

    Mat4 r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            const double v = inv[row][col];
            // Each entry is checked again, since a tiny det can still push single entries to
            // infinity.
            if (!std::isfinite(v)) return Mat4{};
            r.at(row, col) = static_cast<float>(v);
        }
    return r;
}

}  // namespace vossmer::v3d
