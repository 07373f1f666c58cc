#version 450
// The voxel ray marcher: a two-level walk over the brick pool, boxes and
// creatures, shaded with sun, sky, fog, god rays, point lights, shadows and
// ambient occlusion. All ray work is in voxel space (the grid spans
// [0, size]); the camera lives in world space, where the grid is centred.
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require

layout(set = 0, binding = 0) uniform texture3D pool;
layout(set = 0, binding = 1) uniform utexture3D indir;

// The blocks are read-only storage in std140 layout, written whole every
// frame: a software driver recompiles a shader whose uniform blocks change.
layout(std140, set = 0, binding = 2) readonly buffer U {
    mat4 inv_vp;
    vec4 cam_eye;
    vec4 grid_dim;     // w: brick size
    vec4 sun_dir;      // w: god-ray strength
    vec4 cdim;         // w: global roughness
    vec4 atlas;        // w: roughness frequency
    vec4 sky_zenith;   // w: fog density
    vec4 sky_horizon;  // w: global bevel
    mat4 vp;
    vec4 scroll;    // floor-modulo cdim; w: normals debug
    vec4 n_lights;  // light count, shadow flag, silhouette flag, AO amount
    vec4 lights[8];
} u;

struct EntBox {
    vec4 pos;
    vec4 half_size;
    vec4 color;
};

layout(std140, set = 0, binding = 3) readonly buffer EntU {
    vec4 count;
    EntBox boxes[64];
} ent;

layout(set = 0, binding = 4) uniform utexture3D dpool;

#include "creatures.glsl"

layout(location = 0) in vec2 v_ndc;
layout(location = 0) out vec4 out_color;

const vec3 kGodRayColor = vec3(1.0, 0.95, 0.82);

const vec2 kDisc[16] = vec2[16](vec2(0.40, 0.00), vec2(0.28, 0.28), vec2(0.00, 0.40), vec2(-0.28, 0.28),
                                vec2(-0.40, 0.00), vec2(-0.28, -0.28), vec2(0.00, -0.40), vec2(0.28, -0.28),
                                vec2(0.785, 0.325), vec2(0.325, 0.785), vec2(-0.325, 0.785),
                                vec2(-0.785, 0.325), vec2(-0.785, -0.325), vec2(-0.325, -0.785),
                                vec2(0.325, -0.785), vec2(0.785, -0.325));

struct Hit {
    bool hit;
    float t;
    vec3 n;
    ivec3 cell;  // the voxel that gives the colour
};

ivec3 grid_size() {
    return ivec3(u.grid_dim.xyz);
}
ivec3 coarse_size() {
    return ivec3(u.cdim.xyz);
}
int brick() {
    return int(u.grid_dim.w);
}

bool outside(ivec3 v, ivec3 lo, ivec3 hi) {
    return any(lessThan(v, lo)) || any(greaterThanEqual(v, hi));
}

// The slot of logical coarse cell c, or -1. The ring position is a floor
// modulo: c and the uploaded scroll are both in [0, cdim), so no operand of
// `%` is negative. Entries past the pool read as empty so that every fetch
// stays inside the pool.
int slot_at(ivec3 c) {
    ivec3 cd = coarse_size();
    if (outside(c, ivec3(0), cd)) return -1;
    ivec3 phys = (c + ivec3(u.scroll.xyz)) % cd;
    uint e = texelFetch(indir, phys, 0).r;
    uint slots = uint(u.atlas.x) * uint(u.atlas.y) * uint(u.atlas.z);
    if (e == 0u || e > slots) return -1;
    return int(e) - 1;
}

ivec3 slot_origin(int k) {
    ivec3 a = ivec3(u.atlas.xyz);
    return ivec3(k % a.x, (k / a.x) % a.y, k / (a.x * a.y)) * brick();
}

vec4 voxel_at(ivec3 v) {
    if (outside(v, ivec3(0), grid_size())) return vec4(0.0);
    ivec3 b = v / brick();
    int k = slot_at(b);
    if (k < 0) return vec4(0.0);
    return texelFetch(pool, slot_origin(k) + (v - b * brick()), 0);
}

uvec2 detail_at(ivec3 v) {
    if (outside(v, ivec3(0), grid_size())) return uvec2(0u);
    ivec3 b = v / brick();
    int k = slot_at(b);
    if (k < 0) return uvec2(0u);
    return texelFetch(dpool, slot_origin(k) + (v - b * brick()), 0).rg;
}

float solid_at(ivec3 v) {
    return voxel_at(v).a > 0.5 ? 1.0 : 0.0;
}

// (has, roughness, bevel) of a voxel's authored detail.
vec3 decode_detail(uvec2 d) {
    if (d.x == 0u && d.y == 0u) return vec3(0.0);
    return vec3(1.0, max((float(d.x) - 1.0) / 254.0 * 1.5, 0.0), clamp((float(d.y) - 1.0) / 254.0, 0.0, 1.0));
}

vec3 guard_dir(vec3 rd) {
    return vec3(abs(rd.x) < 1e-6 ? 1e-6 : rd.x, abs(rd.y) < 1e-6 ? 1e-6 : rd.y, abs(rd.z) < 1e-6 ? 1e-6 : rd.z);
}

// Slab test of the box [lo, hi]: entry and exit distances, and the axis of the
// entry plane (x, else y, else z).
void slabs(vec3 ro, vec3 rd, vec3 lo, vec3 hi, out float t_in, out float t_out, out int axis) {
    vec3 inv = 1.0 / rd;
    vec3 a = (lo - ro) * inv;
    vec3 b = (hi - ro) * inv;
    vec3 tmin = min(a, b);
    vec3 tmax = max(a, b);
    t_in = max(max(tmin.x, tmin.y), tmin.z);
    t_out = min(min(tmax.x, tmax.y), tmax.z);
    axis = (tmin.x >= tmin.y && tmin.x >= tmin.z) ? 0 : (tmin.y >= tmin.z ? 1 : 2);
}

// The axis with the smallest next boundary: x when strictly smallest, else y
// when below z, else z.
int next_axis(vec3 next) {
    if (next.x < next.y && next.x < next.z) return 0;
    return next.y < next.z ? 1 : 2;
}

vec3 axis_normal(int axis, vec3 stp) {
    vec3 n = vec3(0.0);
    n[axis] = -stp[axis];
    return n;
}

// A coarse walk's state: the cell, its entry distance, normal and axis (-1
// when the ray starts inside the grid), and the next boundary distances.
struct Walk {
    ivec3 c;
    float t;
    vec3 n;
    int axis;
    vec3 next;
    vec3 delta;
    ivec3 istep;
    vec3 stp;
    int steps;
};

bool start_walk(vec3 ro, vec3 rd, out Walk w) {
    float t_in, t_out;
    int axis;
    slabs(ro, rd, vec3(0.0), u.grid_dim.xyz, t_in, t_out, axis);
    w.stp = sign(rd);
    w.istep = ivec3(w.stp);
    w.t = max(t_in, 0.0);
    w.n = axis_normal(axis, w.stp);
    w.axis = t_in > 0.0 ? axis : -1;
    float b = u.grid_dim.w;
    vec3 p = ro + rd * w.t;
    w.c = clamp(ivec3(floor(p / b)), ivec3(0), coarse_size() - 1);
    vec3 inv = 1.0 / rd;
    w.delta = abs(inv) * b;
    w.next = ((vec3(w.c) + max(w.stp, vec3(0.0))) * b - ro) * inv;
    w.steps = coarse_size().x + coarse_size().y + coarse_size().z + 3;
    return t_in <= t_out && t_out >= 0.0;
}

// Moves to the next coarse cell; false when it leaves the coarse grid.
bool advance_walk(inout Walk w) {
    int a = next_axis(w.next);
    w.c[a] += w.istep[a];
    w.t = w.next[a];
    w.next[a] += w.delta[a];
    w.n = axis_normal(a, w.stp);
    w.axis = a;
    return !outside(w.c, ivec3(0), coarse_size());
}

Hit no_hit() {
    return Hit(false, 1e30, vec3(0.0, 1.0, 0.0), ivec3(0));
}

Hit trace(vec3 ro, vec3 rd_in, bool pass_glass) {
    vec3 rd = guard_dir(rd_in);
    Walk w;
    if (!start_walk(ro, rd, w)) return no_hit();
    ivec3 g = grid_size();
    int b = brick();
    vec3 inv = 1.0 / rd;
    vec3 fdelta = abs(inv);
    for (int i = 0; i < w.steps; ++i) {
        int k = slot_at(w.c);
        if (k >= 0) {
            ivec3 lo = w.c * b;
            ivec3 origin = slot_origin(k);
            // The voxel where the ray enters the brick. Along the axis of the
            // face it came in through, that is the brick's layer at the face:
            // a point a little past the entry can round back to the face's
            // near side when the ray grazes the face, and the walk below would
            // leave the brick unseen.
            // Along the other axes it is the entry point's voxel, as a point
            // past the entry can cross another face near an edge. A ray that
            // starts inside the grid starts a little past its origin.
            ivec3 hi = min(lo + b, g);
            float t0 = w.axis >= 0 ? w.t : w.t + 1e-4;
            ivec3 v = clamp(ivec3(floor(ro + rd * t0)), lo, hi - 1);
            if (w.axis >= 0) v[w.axis] = w.istep[w.axis] > 0 ? lo[w.axis] : hi[w.axis] - 1;
            vec3 next = ((vec3(v) + max(w.stp, vec3(0.0))) - ro) * inv;
            float tv = w.t;
            vec3 nv = w.n;
            for (int j = 0; j < 3 * b + 3; ++j) {
                if (outside(v, lo, lo + b)) break;
                vec4 c = texelFetch(pool, origin + (v - lo), 0);
                if (c.a > 0.5 && !(pass_glass && c.a < 0.62)) return Hit(true, tv, nv, v);
                int a = next_axis(next);
                v[a] += w.istep[a];
                tv = next[a];
                next[a] += fdelta[a];
                nv = axis_normal(a, w.stp);
                if (outside(v, ivec3(0), g)) return no_hit();
            }
        }
        if (!advance_walk(w)) break;
    }
    return no_hit();
}

// Trilinear weights of the 8 cells whose centres surround p, and their base.
float field(vec3 p) {
    vec3 q = p - 0.5;
    ivec3 base = ivec3(floor(q));
    vec3 f = q - vec3(base);
    float tri = 0.0;
    float wsum = 0.0;
    float bsum = 0.0;
    bool silhouette = u.n_lights.z > 0.5;
    for (int i = 0; i < 8; ++i) {
        ivec3 o = ivec3(i & 1, (i >> 1) & 1, (i >> 2) & 1);
        vec3 wv = mix(1.0 - f, f, vec3(o));
        float w = wv.x * wv.y * wv.z;
        ivec3 cell = base + o;
        float s = solid_at(cell);
        tri += w * s;
        if (silhouette && s > 0.5) {
            vec3 d = decode_detail(detail_at(cell));
            wsum += w;
            bsum += w * (d.x > 0.5 ? d.z : 1.0);
        }
    }
    if (silhouette && wsum > 0.0) {
        float s = bsum / wsum;
        if (s < 0.999) return mix(solid_at(ivec3(floor(p))), tri, s);
    }
    return tri;
}

vec3 smooth_normal(vec3 p) {
    vec3 g = vec3(0.0);
    for (int a = 0; a < 3; ++a) {
        vec3 e = vec3(0.0);
        e[a] = 1.0;
        g[a] = (field(p + e) - field(p - e)) + (field(p + e * 2.2) - field(p - e * 2.2));
    }
    float len = length(g);
    return len < 1e-5 ? vec3(0.0, 1.0, 0.0) : -g / len;
}

// The signed unit axis of v's largest component (ties prefer x, then y).
vec3 axis_of(vec3 v) {
    vec3 a = abs(v);
    if (a.x >= a.y && a.x >= a.z) return vec3(sign(v.x), 0.0, 0.0);
    if (a.y >= a.z) return vec3(0.0, sign(v.y), 0.0);
    return vec3(0.0, 0.0, sign(v.z));
}

Hit trace_smooth(vec3 ro, vec3 rd_in) {
    vec3 rd = guard_dir(rd_in);
    Walk w;
    if (!start_walk(ro, rd, w)) return no_hit();
    ivec3 g = grid_size();
    int b = brick();
    for (int i = 0; i < w.steps; ++i) {
        if (slot_at(w.c) >= 0) {
            float t_exit = min(min(w.next.x, w.next.y), w.next.z);
            float t = w.t;
            float prev = field(ro + rd * t) - 0.5;
            for (int j = 0; j < 4 * b + 4 && t < t_exit; ++j) {
                float t2 = min(t + 0.5, t_exit);
                float cur = field(ro + rd * t2) - 0.5;
                if (prev < 0.0 && cur >= 0.0) {
                    float lo = t;
                    float hi = t2;
                    for (int s = 0; s < 6; ++s) {
                        float mid = 0.5 * (lo + hi);
                        if (field(ro + rd * mid) - 0.5 < 0.0) lo = mid;
                        else hi = mid;
                    }
                    float th = 0.5 * (lo + hi);
                    vec3 hp = ro + rd * th;
                    vec3 sn = smooth_normal(hp);
                    ivec3 base = ivec3(floor(hp - 0.5));
                    ivec3 cell = ivec3(-1);
                    float best = 1e30;
                    for (int c = 0; c < 8; ++c) {
                        ivec3 cc = base + ivec3(c & 1, (c >> 1) & 1, (c >> 2) & 1);
                        if (solid_at(cc) < 0.5) continue;
                        vec3 d = vec3(cc) + 0.5 - hp;
                        float d2 = dot(d, d);
                        if (d2 < best) {
                            best = d2;
                            cell = cc;
                        }
                    }
                    if (best >= 1e30) cell = clamp(ivec3(floor(hp - sn * 0.5)), ivec3(0), g - 1);
                    vec3 det = decode_detail(detail_at(cell));
                    float m = det.x > 0.5 ? det.z : u.sky_horizon.w;
                    return Hit(true, th, normalize(mix(axis_of(sn), sn, m)), cell);
                }
                prev = cur;
                t = t2;
            }
        }
        if (!advance_walk(w)) break;
    }
    return no_hit();
}

// Nearest box hit below max_t: its index, or -1.
int trace_entities(vec3 ro, vec3 rd_in, float max_t, out float t_hit) {
    vec3 rd = guard_dir(rd_in);
    int n = clamp(int(ent.count.x), 0, 64);
    float best = max_t;
    int index = -1;
    for (int i = 0; i < n; ++i) {
        vec3 c = ent.boxes[i].pos.xyz;
        vec3 h = ent.boxes[i].half_size.xyz;
        float t_in, t_out;
        int axis;
        slabs(ro, rd, c - h, c + h, t_in, t_out, axis);
        if (t_in <= t_out && t_in > 0.001 && t_in < best) {
            best = t_in;
            index = i;
        }
    }
    t_hit = best;
    return index;
}

bool blocked(vec3 o, vec3 d, float max_t) {
    Hit h = trace(o, d, true);
    if (h.hit && h.t < max_t) return true;
    float t;
    return trace_entities(o, d, max_t, t) >= 0;
}

float compute_ao(ivec3 cell, vec3 n, vec3 p) {
    vec3 axis = axis_of(n);
    ivec3 t1;
    ivec3 t2;
    int a1;
    int a2;
    if (axis.y != 0.0) {
        t1 = ivec3(1, 0, 0);
        t2 = ivec3(0, 0, 1);
        a1 = 0;
        a2 = 2;
    } else if (axis.z != 0.0) {
        t1 = ivec3(1, 0, 0);
        t2 = ivec3(0, 1, 0);
        a1 = 0;
        a2 = 1;
    } else {
        t1 = ivec3(0, 1, 0);
        t2 = ivec3(0, 0, 1);
        a1 = 1;
        a2 = 2;
    }
    ivec3 base = cell + ivec3(axis);
    float sm1 = solid_at(base - t1);
    float sp1 = solid_at(base + t1);
    float sm2 = solid_at(base - t2);
    float sp2 = solid_at(base + t2);
    float c00 = solid_at(base - t1 - t2);
    float c10 = solid_at(base + t1 - t2);
    float c01 = solid_at(base - t1 + t2);
    float c11 = solid_at(base + t1 + t2);
    float v00 = (sm1 > 0.5 && sm2 > 0.5) ? 0.0 : (3.0 - (sm1 + sm2 + c00)) / 3.0;
    float v10 = (sp1 > 0.5 && sm2 > 0.5) ? 0.0 : (3.0 - (sp1 + sm2 + c10)) / 3.0;
    float v01 = (sm1 > 0.5 && sp2 > 0.5) ? 0.0 : (3.0 - (sm1 + sp2 + c01)) / 3.0;
    float v11 = (sp1 > 0.5 && sp2 > 0.5) ? 0.0 : (3.0 - (sp1 + sp2 + c11)) / 3.0;
    float f1 = fract(p[a1]);
    float f2 = fract(p[a2]);
    return mix(mix(v00, v10, f1), mix(v01, v11, f1), f2);
}

vec3 sky_color(vec3 rd) {
    float t = clamp(rd.y * 0.5 + 0.5, 0.0, 1.0);
    vec3 c = mix(u.sky_horizon.rgb, u.sky_zenith.rgb, pow(t, 0.55));
    float s = max(dot(rd, u.sun_dir.xyz), 0.0);
    return c + vec3(1.0, 0.96, 0.84) * pow(s, 260.0) * 1.6 + vec3(1.0, 0.90, 0.72) * pow(s, 9.0) * 0.16;
}

float god_rays(vec3 ro, vec3 rd, float max_t) {
    float strength = u.sun_dir.w;
    float density = u.sky_zenith.w;
    if (!(strength > 0.0) || !(density > 0.0)) return 0.0;
    float phase = pow(max(dot(rd, u.sun_dir.xyz), 0.0), 6.0);
    if (phase < 0.003) return 0.0;
    float len = min(max_t, 220.0);
    float jitter = fract(sin(dot(rd.xy, vec2(12.9898, 78.233))) * 43758.5453);
    float lit = 0.0;
    for (int i = 0; i < 8; ++i) {
        float t = (float(i) + jitter) * len / 8.0;
        if (t >= max_t) break;
        if (!trace(ro + rd * t, u.sun_dir.xyz, true).hit) lit += 1.0;
    }
    return (lit / 8.0) * strength * phase * (1.0 - exp(-len * density));
}

float hash(vec3 x) {
    vec3 q = fract(x * 0.1031);
    q += dot(q, q.zyx + 31.32);
    return fract((q.x + q.y) * q.z);
}

float value_noise(vec3 x) {
    vec3 i = floor(x);
    vec3 f = fract(x);
    vec3 w = f * f * (3.0 - 2.0 * f);
    float n000 = hash(i);
    float n100 = hash(i + vec3(1.0, 0.0, 0.0));
    float n010 = hash(i + vec3(0.0, 1.0, 0.0));
    float n110 = hash(i + vec3(1.0, 1.0, 0.0));
    float n001 = hash(i + vec3(0.0, 0.0, 1.0));
    float n101 = hash(i + vec3(1.0, 0.0, 1.0));
    float n011 = hash(i + vec3(0.0, 1.0, 1.0));
    float n111 = hash(i + vec3(1.0, 1.0, 1.0));
    return mix(mix(mix(n000, n100, w.x), mix(n010, n110, w.x), w.y),
               mix(mix(n001, n101, w.x), mix(n011, n111, w.x), w.y), w.z);
}

vec3 perturb_normal(vec3 n, vec3 p, float frequency, float amplitude) {
    vec3 q = p * frequency;
    float n0 = value_noise(q);
    vec3 g = vec3(value_noise(q + vec3(0.5, 0.0, 0.0)) - n0, value_noise(q + vec3(0.0, 0.5, 0.0)) - n0,
                  value_noise(q + vec3(0.0, 0.0, 0.5)) - n0) /
             0.5;
    vec3 tangential = g - n * dot(g, n);
    return normalize(n - tangential * amplitude);
}

float frag_depth(vec3 p) {
    vec4 clip = u.vp * vec4(p - u.grid_dim.xyz * 0.5, 1.0);
    return clip.z / clip.w;
}

// Visibility of point light i from p (1 lit, 0 shadowed).
float light_visibility(vec3 p, vec3 normal, vec3 lpos, float d, vec3 dir, float radius) {
    vec3 lso = p + normal * 0.5 + dir * 0.01;
    if (!(radius > 0.0)) return blocked(lso, dir, d - 0.75) ? 0.0 : 1.0;
    vec3 up = abs(dir.y) > 0.9 ? vec3(1.0, 0.0, 0.0) : vec3(0.0, 1.0, 0.0);
    vec3 tx = normalize(cross(up, dir));
    vec3 ty = cross(dir, tx);
    float shut = 0.0;
    for (int k = 0; k < 16; ++k) {
        vec3 target = lpos + (tx * kDisc[k].x + ty * kDisc[k].y) * radius;
        vec3 to = target - lso;
        float dk = length(to);
        if (blocked(lso, to / max(dk, 0.001), dk - 0.75)) shut += 1.0;
    }
    return 1.0 - shut / 16.0;
}

void main() {
    vec4 near_p = u.inv_vp * vec4(v_ndc, 0.0, 1.0);
    vec4 far_p = u.inv_vp * vec4(v_ndc, 1.0, 1.0);
    vec3 rd = normalize(far_p.xyz / far_p.w - near_p.xyz / near_p.w);
    vec3 half_grid = u.grid_dim.xyz * 0.5;
    vec3 ro = u.cam_eye.xyz + half_grid;
    vec3 sun = u.sun_dir.xyz;
    float fog = u.sky_zenith.w;
    float bevel = u.sky_horizon.w;
    bool creatures = seru.count.x > 0.5;

    // Steps 2 to 5: the nearest of voxel, box and creature.
    Hit vh = bevel > 0.0 ? trace_smooth(ro, rd) : trace(ro, rd, false);
    float t_vox = vh.hit ? vh.t : 1e30;
    float t_box;
    int box = trace_entities(ro, rd, t_vox, t_box);
    float t_ent = box >= 0 ? t_box : t_vox;
    SerHit sh = SerHit(false, 0.0, -1, vec3(0.0));
    if (creatures) sh = trace_sers(ro, rd, t_ent);

    // Step 7: a miss.
    if (!sh.hit && box < 0 && !vh.hit) {
        if (fog > 0.0) {
            out_color = vec4(sky_color(rd) + kGodRayColor * god_rays(ro, rd, 1e30), 1.0);
            gl_FragDepth = 1.0;
            return;
        }
        discard;
    }

    vec3 albedo;
    vec3 normal;
    float t;
    float ao = 1.0;
    float alpha = 1.0;
    float bias = 0.5;
    bool is_creature = sh.hit;
    bool is_voxel = false;
    if (sh.hit) {
        t = sh.t;
        albedo = ser_color(sh.index, sh.p);
        normal = ser_normal(sh.index, sh.p);
        bias = 0.25;
    } else if (box >= 0) {
        t = t_box;
        vec3 p = ro + rd * t;
        vec3 q = (p - ent.boxes[box].pos.xyz) / ent.boxes[box].half_size.xyz;
        normal = axis_of(q);
        albedo = ent.boxes[box].color.rgb;
    } else {
        is_voxel = true;
        t = vh.t;
        vec4 c = voxel_at(vh.cell);
        albedo = c.rgb;
        alpha = c.a;
        normal = vh.n;
        vec3 p = ro + rd * t;
        ao = compute_ao(vh.cell, normal, p);
        if (bevel > 0.0) bias = 1.75;
        // Step 6: roughness.
        vec3 det = decode_detail(detail_at(vh.cell));
        float amplitude = det.x > 0.5 ? det.y : u.cdim.w;
        float matte = clamp((alpha - 0.62) / 0.38, 0.0, 1.0);
        if (amplitude > 0.0 && matte > 0.0)
            normal = perturb_normal(normal, p, max(u.atlas.w, 0.001), amplitude * matte);
    }
    vec3 p = ro + rd * t;

    // Step 8: sun shadow.
    vec3 so = p + normal * bias + sun * 0.01;
    bool shut = blocked(so, sun, 1e30);
    if (!shut && creatures && !is_creature) shut = ser_shadow(so, sun, 1e30);
    float shadow = shut ? 0.25 : 1.0;

    // Steps 9 and 10: light.
    vec3 zenith = u.sky_zenith.rgb;
    float diff = max(dot(normal, sun), 0.0);
    vec3 sun_color = mix(vec3(1.0, 0.52, 0.24), vec3(1.0, 0.97, 0.9), clamp(sun.y, 0.0, 1.0));
    vec3 ambient = mix(vec3(0.45), zenith, 0.45) * 0.70;
    vec3 light = ambient + sun_color * 0.78 * diff * shadow;
    float ao_term = 1.0 - u.n_lights.w * 0.65 * (1.0 - ao);
    if (is_creature) {
        float wrap = diff * 0.5 + 0.5;
        float d = clamp(wrap * wrap * shadow, 0.0, 1.0);
        float band = 0.46 + 0.24 * smoothstep(0.30, 0.40, d) + 0.28 * smoothstep(0.62, 0.72, d);
        light = ambient * 0.85 + sun_color * 0.95 * band;
        float rim = pow(1.0 - max(dot(normal, -rd), 0.0), 3.5);
        light += mix(zenith, vec3(1.0), 0.35) * rim * 0.45;
    }

    // Step 11: point lights.
    int n_lights = clamp(int(u.n_lights.x), 0, 4);
    for (int i = 0; i < n_lights; ++i) {
        vec4 lp = u.lights[2 * i];
        vec4 lc = u.lights[2 * i + 1];
        vec3 to = lp.xyz - p;
        float d = length(to);
        float att = clamp(1.0 - d / max(lp.w, 0.001), 0.0, 1.0);
        att *= att;
        vec3 dir = to / max(d, 0.001);
        float ndl = max(dot(normal, dir), 0.0);
        float visibility = 1.0;
        if (u.n_lights.y > 0.5 && att > 0.0 && ndl > 0.0) {
            visibility = light_visibility(p, normal, lp.xyz, d, dir, lc.w);
            vec3 lso = p + normal * 0.5 + dir * 0.01;
            if (creatures && ser_shadow(lso, dir, d - 0.75)) visibility = 0.0;
        }
        light += lc.rgb * att * ndl * visibility;
    }

    // Step 12, 13: colour and shine.
    vec3 color = albedo * light * ao_term;
    if (is_voxel && alpha < 1.0) {
        float shine = clamp((1.0 - alpha) * 2.04, 0.0, 1.0);
        vec3 h = normalize(sun - rd);
        float power = mix(2.0, 9.0, shine);
        float spec = pow(max(dot(normal, h), 0.0), power) * shine * shadow * 3.0;
        float fresnel = pow(1.0 - max(dot(normal, -rd), 0.0), 4.0) * shine * 0.45;
        color += sun_color * spec + mix(sun_color, zenith, 0.6) * fresnel;
    }

    // Step 14: fog.
    if (fog > 0.0) {
        color = mix(color, sky_color(rd), 1.0 - exp(-t * fog));
        color += kGodRayColor * god_rays(ro, rd, t);
    }

    // Step 15: normals debug.
    if (u.scroll.w > 0.5) color = normal * 0.5 + 0.5;

    out_color = vec4(color, 1.0);
    gl_FragDepth = frag_depth(p);
}
