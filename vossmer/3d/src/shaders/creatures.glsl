// The creature library: smooth signed-distance creatures in voxel space, each
// a run of primitives joined by smooth unions and painted by decals. Included
// by the voxel fragment stage; sized by the limits the C++ packer shares.
#include "vossmer-3d/creature_limits.h"

struct SerHdr {
    vec4 c;      // bounding centre (voxel space), bounding radius
    vec4 rango;  // first primitive, primitive count, yaw, 0
    vec4 pos;    // origin, 0
};

struct SerPrim {
    vec4 pa;   // a, ra
    vec4 pb;   // b, rb
    vec4 col;  // colour, kind
    vec4 ext;  // blend radius (at least 0.001)
};

layout(std140, set = 0, binding = 5) readonly buffer SerU {
    vec4 count;
    SerHdr hdrs[VOSSMER_MAX_SERS];
    SerPrim prims[VOSSMER_MAX_PRIMS];
} seru;

struct SerHit {
    bool hit;
    float t;
    int index;
    vec3 p;
};

int ser_count() {
    return clamp(int(seru.count.x), 0, VOSSMER_MAX_SERS);
}

// The creature's primitives as [first, end), kept inside the block.
ivec2 ser_range(int i) {
    int first = clamp(int(seru.hdrs[i].rango.x), 0, VOSSMER_MAX_PRIMS);
    int n = clamp(int(seru.hdrs[i].rango.y), 0, VOSSMER_MAX_PRIMS - first);
    return ivec2(first, first + n);
}

int ser_kind(int k) {
    return int(seru.prims[k].col.w + 0.5);
}

vec3 ser_local(int i, vec3 p) {
    vec3 d = p - seru.hdrs[i].pos.xyz;
    float yaw = seru.hdrs[i].rango.z;
    float c = cos(yaw);
    float s = sin(yaw);
    return vec3(c * d.x - s * d.z, d.y, s * d.x + c * d.z);
}

float ser_smin(float d1, float d2, float k) {
    float h = clamp(0.5 + 0.5 * (d2 - d1) / max(k, 1e-4), 0.0, 1.0);
    return mix(d2, d1, h) - k * h * (1.0 - h);
}

float ser_capsule(vec3 q, vec3 a, vec3 b, float ra, float rb) {
    vec3 ba = b - a;
    float t = clamp(dot(q - a, ba) / max(dot(ba, ba), 1e-6), 0.0, 1.0);
    return length(q - (a + ba * t)) - mix(ra, rb, t);
}

float ser_prim_d(int k, vec3 q) {
    int kind = ser_kind(k);
    vec3 a = seru.prims[k].pa.xyz;
    vec3 b = seru.prims[k].pb.xyz;
    if (kind == 0) return length(q - a) - seru.prims[k].pa.w;
    if (kind == 1) return ser_capsule(q, a, b, seru.prims[k].pa.w, seru.prims[k].pb.w);
    if (kind == 2) {
        vec3 r = max(b, vec3(0.001));
        float k0 = length((q - a) / r);
        float k1 = length((q - a) / (r * r));
        return k0 * (k0 - 1.0) / max(k1, 1e-6);
    }
    return 1e9;
}

// The creature's field at voxel-space point p.
float ser_map(int i, vec3 p) {
    vec3 q = ser_local(i, p);
    ivec2 r = ser_range(i);
    float f = 1e9;
    for (int k = r.x; k < r.y; ++k) {
        if (ser_kind(k) >= 3) continue;
        f = ser_smin(ser_prim_d(k, q), f, seru.prims[k].ext.x);
    }
    return f;
}

vec3 ser_color(int i, vec3 p) {
    vec3 q = ser_local(i, p);
    ivec2 r = ser_range(i);
    vec3 col = vec3(0.5);
    float f = 1e9;
    for (int k = r.x; k < r.y; ++k) {
        if (ser_kind(k) >= 3) continue;
        float d1 = ser_prim_d(k, q);
        float kb = seru.prims[k].ext.x;
        float h = clamp(0.5 + 0.5 * (f - d1) / max(kb, 1e-4), 0.0, 1.0);
        col = mix(col, seru.prims[k].col.rgb, clamp((h - 0.5) * 6.0 + 0.5, 0.0, 1.0));
        f = mix(f, d1, h) - kb * h * (1.0 - h);
    }
    float edge = max(seru.hdrs[i].c.w * 0.01, 0.001);
    for (int k = r.x; k < r.y; ++k) {
        int kind = ser_kind(k);
        if (kind < 3) continue;
        vec3 a = seru.prims[k].pa.xyz;
        float ra = seru.prims[k].pa.w;
        float dd = kind == 3 ? length(q - a) - ra : ser_capsule(q, a, seru.prims[k].pb.xyz, ra, ra);
        col = mix(col, seru.prims[k].col.rgb, clamp(0.5 - dd / edge, 0.0, 1.0));
    }
    return col;
}

vec3 ser_normal(int i, vec3 p) {
    float e = max(seru.hdrs[i].c.w * 1.5e-3, 1e-3);
    const vec3 k0 = vec3(1.0, -1.0, -1.0);
    const vec3 k1 = vec3(-1.0, -1.0, 1.0);
    const vec3 k2 = vec3(-1.0, 1.0, -1.0);
    const vec3 k3 = vec3(1.0, 1.0, 1.0);
    vec3 g = k0 * ser_map(i, p + k0 * e) + k1 * ser_map(i, p + k1 * e) + k2 * ser_map(i, p + k2 * e) +
             k3 * ser_map(i, p + k3 * e);
    float len = length(g);
    return len < 1e-6 ? vec3(0.0, 1.0, 0.0) : g / len;
}

// The ray's roots against creature i's bounding sphere; false when it misses.
bool ser_sphere(int i, vec3 ro, vec3 rd, out float t0, out float t1) {
    vec4 c = seru.hdrs[i].c;
    vec3 oc = ro - c.xyz;
    float b = dot(oc, rd);
    float disc = b * b - (dot(oc, oc) - c.w * c.w);
    t0 = 0.0;
    t1 = 0.0;
    if (disc < 0.0) return false;
    float s = sqrt(disc);
    t0 = -b - s;
    t1 = -b + s;
    return true;
}

SerHit trace_sers(vec3 ro, vec3 rd, float max_t) {
    SerHit best = SerHit(false, max_t, -1, vec3(0.0));
    int n = ser_count();
    for (int i = 0; i < n; ++i) {
        float radius = seru.hdrs[i].c.w;
        if (!(radius > 0.0)) continue;
        float near_t, far_t;
        if (!ser_sphere(i, ro, rd, near_t, far_t)) continue;
        float entry = max(near_t, 0.001);
        if (far_t <= 0.0 || entry >= best.t) continue;
        float limit = min(far_t, best.t);
        float eps = max(radius * 9e-4, 5e-4);
        float t = entry;
        for (int s = 0; s < 80; ++s) {
            vec3 p = ro + rd * t;
            float d = ser_map(i, p);
            if (d < eps) {
                if (t < best.t) best = SerHit(true, t, i, p);
                break;
            }
            t += d * 0.8;
            if (t > limit) break;
        }
    }
    return best;
}

bool ser_shadow(vec3 ro, vec3 rd, float max_t) {
    int n = ser_count();
    for (int i = 0; i < n; ++i) {
        float radius = seru.hdrs[i].c.w;
        if (!(radius > 0.0)) continue;
        float near_t, far_t;
        if (!ser_sphere(i, ro, rd, near_t, far_t)) continue;
        float t0 = max(near_t, 0.05);
        float t1 = min(far_t, max_t);
        if (t0 >= t1) continue;
        float eps = max(radius * 1.25e-3, 7e-4);
        float t = t0;
        for (int s = 0; s < 48; ++s) {
            float d = ser_map(i, ro + rd * t);
            if (d < eps) return true;
            t += max(d * 0.9, eps * 0.6);
            if (t > t1) break;
        }
    }
    return false;
}
