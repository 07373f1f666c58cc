#pragma once
// Smooth creatures ("seres") the voxel renderer draws beside the voxels: each a
// set of signed-distance primitives in its own local space (origin `pos`, turned
// by `yaw` about +y), joined by smooth unions and painted with decals. This file
// holds the records, their bounding sphere and their packing into the creature
// block; the shader side evaluates them.

#include <vossmer-3d/creature_limits.h>
#include <vossmer-3d/math.hpp>
#include <vossmer-3d/uniforms.hpp>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vossmer::v3d {

inline constexpr std::size_t kMaxSers = VOSSMER_MAX_SERS;
inline constexpr std::size_t kMaxPrims = VOSSMER_MAX_PRIMS;

// The primitive kinds; decals paint colour and add no volume.
enum class PrimKind : std::uint8_t {
    Sphere = 0,        // centre a, radius ra
    Capsule = 1,       // segment a–b, radius ra at a to rb at b
    Ellipsoid = 2,     // centre a, semi-axes b
    SphereDecal = 3,   // centre a, radius ra
    CapsuleDecal = 4,  // segment a–b, radius ra
};

struct SerPrim {
    Vec3 a;
    float ra = 0;
    Vec3 b;
    float rb = 0;
    Vec3 color;       // RGB 0..1
    float blend = 0;  // smooth-union radius
    PrimKind kind = PrimKind::Sphere;
    bool operator==(const SerPrim&) const = default;
};

// The centre and radius of a bounding sphere.
struct Bound {
    Vec3 centre;
    float radius = 0;
    bool operator==(const Bound&) const = default;
};

struct SdfSer {
    std::vector<SerPrim> prims;
    Vec3 pos;  // origin in voxel space
    float yaw = 0;

    // A sphere around every primitive, in local space: the centre of the box
    // over the primitives (an ellipsoid spans a ± b; every other kind spans its
    // a and b widened by max(ra, rb, 0)), the radius half the box's diagonal plus
    // the largest blend plus 1. No primitives give (0, 0, 0) and 0.
    Bound bound() const;

    bool operator==(const SdfSer&) const = default;
};

// count (16 bytes), kMaxSers headers of 48 bytes, kMaxPrims primitives of 64.
using CreatureUniform = UniformBlock<16 + 48 * kMaxSers + 64 * kMaxPrims>;

// The creature block: at most kMaxSers creatures, in order, while their
// primitives fit the budget of kMaxPrims (a first creature with more is cut to
// the budget; a later one that does not fit ends the packing). Header i at
// 16 + 48·i: bounding centre turned into voxel space and radius, (first
// primitive, primitives taken, yaw, 0), (pos, 0). Primitive k at 1936 + 64·k:
// (a, ra), (b, rb), (color, kind), (max(blend, 0.001), 0, 0, 0). Zeros after.
CreatureUniform pack_sers(std::span<const SdfSer> sers);

}  // namespace vossmer::v3d
