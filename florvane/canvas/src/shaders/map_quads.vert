#version 450
// The plan's quads read straight from its list, six vertices each: the
// triangles (L, T), (R, T), (R, B) and (L, T), (R, B), (L, B) at the offset,
// or nothing when the quad lies wholly outside the node.
#include "map_common.glsl"
// Each quad: r, g, b, a, x, y, width, height, depth.
layout(std430, set = 0, binding = 1) readonly buffer Quads {
    float quads[];
};
layout(location = 0) out vec4 v_color;

const ivec2 corners[6] = ivec2[6](ivec2(0, 0), ivec2(1, 0), ivec2(1, 1), ivec2(0, 0), ivec2(1, 1), ivec2(0, 1));

void main() {
    const int quad = gl_VertexIndex / 6;
    const int base = quad * 9;
    precise float l = quads[base + 4] + u.offset.x;
    precise float t = quads[base + 5] + u.offset.y;
    precise float r = l + quads[base + 6];
    precise float b = t + quads[base + 7];
    v_color = plan_color(vec4(quads[base], quads[base + 1], quads[base + 2], quads[base + 3]));
    if (!(l <= u.node.z && r >= u.node.x && t <= u.node.w && b >= u.node.y)) {
        gl_Position = culled;
        return;
    }
    const ivec2 corner = corners[gl_VertexIndex - quad * 6];
    gl_Position = to_clip(vec2(corner.x == 0 ? l : r, corner.y == 0 ? t : b));
}
