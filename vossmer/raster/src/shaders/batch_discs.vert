#version 450
#include "batch_common.glsl"
// A square around the disc with 1.5 pixels of room for the antialiased edge.
layout(location = 0) in vec4 disc;  // centre x, centre y, radius, stroke
layout(location = 1) in vec4 color;
layout(location = 0) out vec4 v_color;
layout(location = 1) out vec2 v_rel;
layout(location = 2) flat out vec2 v_shape;  // radius, stroke

void main() {
    float half_side = disc.z + 1.5;
    vec2 rel = (batch_corners[gl_VertexIndex] * 2.0 - 1.0) * half_side;
    gl_Position = to_clip(disc.xy + rel);
    v_color = color;
    v_rel = rel;
    v_shape = disc.zw;
}
