#version 450
// The plan's polygons read straight from its list, six vertices each: the
// fan c0, c1, c2 and c0, c2, c3 at the offset, or nothing when no corner
// reaches one of the node's sides.
#include "map_common.glsl"
// Each polygon: x0, y0, x1, y1, x2, y2, x3, y3, r, g, b, a, depth.
layout(std430, set = 0, binding = 1) readonly buffer Polygons {
    float polygons[];
};
layout(location = 0) out vec4 v_color;

const int fan[6] = int[6](0, 1, 2, 0, 2, 3);

void main() {
    const int polygon = gl_VertexIndex / 6;
    const int base = polygon * 13;
    precise vec2 c[4];
    for (int i = 0; i < 4; ++i)
        c[i] = vec2(polygons[base + 2 * i], polygons[base + 2 * i + 1]) + u.offset;
    bool reaches_left = false, reaches_right = false, reaches_top = false, reaches_bottom = false;
    for (int i = 0; i < 4; ++i) {
        reaches_left = reaches_left || c[i].x >= u.node.x;
        reaches_right = reaches_right || c[i].x <= u.node.z;
        reaches_top = reaches_top || c[i].y >= u.node.y;
        reaches_bottom = reaches_bottom || c[i].y <= u.node.w;
    }
    v_color = plan_color(vec4(polygons[base + 8], polygons[base + 9], polygons[base + 10], polygons[base + 11]));
    if (!(reaches_left && reaches_right && reaches_top && reaches_bottom)) {
        gl_Position = culled;
        return;
    }
    gl_Position = to_clip(c[fan[gl_VertexIndex - polygon * 6]]);
}
