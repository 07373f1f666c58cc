#version 450
// Instanced rectangles: a unit quad per instance, placed in clip space.
layout(location = 0) in vec2 corner;      // per vertex, 0..1
layout(location = 1) in vec4 rect;        // per instance: x0, y0, x1, y1 in clip space
layout(location = 2) in float depth;      // per instance
layout(location = 3) in vec4 color;       // per instance
layout(location = 0) out vec4 v_color;

void main() {
    gl_Position = vec4(mix(rect.xy, rect.zw, corner), depth, 1.0);
    v_color = color;
}
