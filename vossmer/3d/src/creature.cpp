/*
 * Packs SDF creatures (sers) into the fixed CreatureUniform block the shader reads. The block
 * opens with a 16-byte header whose first word is the ser count. Then come 48 bytes per ser slot,
 * then 64 bytes per primitive from kPrimsOffset onward. bound gives each ser a bounding sphere in
 * its local space, and pack_sers moves that sphere into voxel space for the ser's header.
 */
#include "vossmer-3d/creature.hpp"

#include <algorithm>
#include <cmath>

namespace vossmer::v3d {

// Must agree with the 42896 bytes named in the CreatureBlockTooLarge message.
static_assert(sizeof(CreatureUniform) == 42896);

namespace {

constexpr std::size_t kPrimsOffset = 16 + 48 * kMaxSers;

Vec3 min3(Vec3 a, Vec3 b) {
    return {min_of(a.x, b.x), min_of(a.y, b.y), min_of(a.z, b.z)};
}
Vec3 max3(Vec3 a, Vec3 b) {
    return {max_of(a.x, b.x), max_of(a.y, b.y), max_of(a.z, b.z)};
}

// A local point turned by `yaw` and moved to `pos`: the inverse of the shader's
// voxel-to-local transform.
Vec3 to_voxel_space(Vec3 local, Vec3 pos, float yaw) {
    const float c = std::cos(yaw), s = std::sin(yaw);
    return pos + Vec3{c * local.x + s * local.z, local.y, -s * local.x + c * local.z};
}

void put(float* p, float x, float y, float z, float w) {
    p[0] = x;
    p[1] = y;
    p[2] = z;
    p[3] = w;
}

}  // namespace

Bound SdfSer::bound() const {
    if (prims.empty()) return {};
    Vec3 lo{INFINITY, INFINITY, INFINITY};
    Vec3 hi{-INFINITY, -INFINITY, -INFINITY};
    float blend = prims.front().blend;
    for (const SerPrim& p : prims) {
        if (p.kind == PrimKind::Ellipsoid) {
            lo = min3(lo, p.a - p.b);
            hi = max3(hi, p.a + p.b);
        } else {
            // Non-ellipsoid primitives take the box around their two end points, widened by the
            // larger radius floored at zero.
            const float r = max_of(max_of(p.ra, p.rb), 0.0f);
            const Vec3 widen{r, r, r};
            lo = min3(lo, min3(p.a, p.b) - widen);
            hi = max3(hi, max3(p.a, p.b) + widen);
        }
        blend = max_of(blend, p.blend);
    }
    // Radius is half the box diagonal plus the largest blend plus one more unit.
    return {0.5f * (lo + hi), 0.5f * length(hi - lo) + blend + 1.0f};
}

CreatureUniform pack_sers(std::span<const SdfSer> sers) {
    CreatureUniform u;
    std::size_t taken_sers = 0;
    std::size_t c = 0;  // primitives packed so far
    for (const SdfSer& ser : sers.first(std::min(sers.size(), kMaxSers))) {
        const std::size_t remaining = kMaxPrims - c;
        // A ser whose primitives no longer fit ends packing, unless nothing is packed yet (c ==
        // 0); then it is cut to the remaining slots instead. A ser with no primitives still takes
        // a slot with a count of zero.
        if (ser.prims.size() > remaining && c > 0) break;
        const std::size_t taken = std::min(remaining, ser.prims.size());

        const Bound b = ser.bound();
        float* hdr = &u.words[(16 + 48 * taken_sers) / 4];
        const Vec3 centre = to_voxel_space(b.centre, ser.pos, ser.yaw);
        put(hdr, centre.x, centre.y, centre.z, b.radius);
        // First primitive index and primitive count are stored as floats, so the shader can find
        // this ser's slice of the primitive array.
        put(hdr + 4, static_cast<float>(c), static_cast<float>(taken), ser.yaw, 0.0f);
        put(hdr + 8, ser.pos.x, ser.pos.y, ser.pos.z, 0.0f);

        for (std::size_t k = 0; k < taken; ++k) {
            const SerPrim& p = ser.prims[k];
            float* prim = &u.words[(kPrimsOffset + 64 * (c + k)) / 4];
            put(prim, p.a.x, p.a.y, p.a.z, p.ra);
            put(prim + 4, p.b.x, p.b.y, p.b.z, p.rb);
            put(prim + 8, p.color.x, p.color.y, p.color.z, static_cast<float>(p.kind));
            put(prim + 12, max_of(p.blend, 0.001f), 0.0f, 0.0f, 0.0f);
        }
        c += taken;
        ++taken_sers;
    }
    u.words[0] = static_cast<float>(taken_sers);
    return u;
}

}  // namespace vossmer::v3d
