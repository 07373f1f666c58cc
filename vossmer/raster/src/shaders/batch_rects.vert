#version 450
#include "batch_common.glsl"
layout(location = 0) in vec4 rect;  // x, y, width, height
layout(location = 1) in vec4 color;
layout(location = 0) out vec4 v_color;

void main() {
    gl_Position = to_clip(rect.xy + batch_corners[gl_VertexIndex] * rect.zw);
    v_color = color;
}
