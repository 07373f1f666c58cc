#version 450
#include "batch_common.glsl"
layout(location = 0) in vec4 rect;  // x, y, width, height
layout(location = 1) in vec4 uv;    // u0, v0, u1, v1 in the atlas
layout(location = 2) in vec4 color;
layout(location = 0) out vec4 v_color;
layout(location = 1) out vec2 v_uv;

void main() {
    vec2 corner = batch_corners[gl_VertexIndex];
    gl_Position = to_clip(rect.xy + corner * rect.zw);
    v_color = color;
    v_uv = mix(uv.xy, uv.zw, corner);
}
