#version 450
// Flat lighting per facet: the normal comes from the screen-space derivatives
// of the world position, turned towards the eye, so no vertex normals are
// needed and both faces are lit.

layout(std140, set = 0, binding = 0) readonly buffer Uniforms {
    mat4 view_proj;
    mat4 model;
    vec4 eye_n;
    vec4 ambient;
    vec4 lpos[8];
    vec4 lcol[8];
} u;

layout(location = 0) in vec3 v_color;
layout(location = 1) in vec3 v_world;
layout(location = 0) out vec4 out_color;

void main() {
    vec3 n = cross(dFdx(v_world), dFdy(v_world));
    if (length(n) < 1e-8) {
        out_color = vec4(v_color * u.ambient.rgb, 1.0);
        return;
    }
    n = normalize(n);
    if (dot(n, u.eye_n.xyz - v_world) < 0.0) n = -n;
    vec3 lit = u.ambient.rgb;
    uint count = min(uint(u.eye_n.w), 8u);
    for (uint i = 0u; i < count; ++i) {
        vec3 d = u.lpos[i].xyz - v_world;
        float dist = length(d);
        float range = max(u.lpos[i].w, 0.001);
        float a = clamp(1.0 - dist / range, 0.0, 1.0);
        float ndotl = max(dot(n, d / max(dist, 0.0001)), 0.0);
        lit += u.lcol[i].rgb * ndotl * a * a;
    }
    out_color = vec4(v_color * lit, 1.0);
}
