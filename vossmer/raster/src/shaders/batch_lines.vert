#version 450
#include "batch_common.glsl"
// A segment as a quad of its width: butt ends, no caps, no joins.
layout(location = 0) in vec4 ends;  // x0, y0, x1, y1
layout(location = 1) in vec4 color;
layout(location = 2) in float width;
layout(location = 0) out vec4 v_color;

void main() {
    vec2 p0 = ends.xy;
    vec2 p1 = ends.zw;
    vec2 d = normalize(p1 - p0);
    vec2 n = vec2(-d.y, d.x) * (max(width, 0.0) * 0.5);
    vec2 quad[6] = vec2[6](p0 - n, p0 + n, p1 + n, p0 - n, p1 + n, p1 - n);
    gl_Position = to_clip(quad[gl_VertexIndex]);
    v_color = color;
}
