#version 450
// Two triangles over the destination rectangle (normalised device
// coordinates, x0, y0 the top-left corner and x1, y1 the bottom-right one).
layout(set = 0, binding = 2) uniform Uniforms {
    vec4 dst;
} u;
layout(location = 0) out vec2 v_uv;

const vec2 corners[6] =
    vec2[6](vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(1.0, 1.0), vec2(0.0, 0.0), vec2(1.0, 1.0), vec2(0.0, 1.0));

void main() {
    vec2 uv = corners[gl_VertexIndex];
    gl_Position = vec4(u.dst.x + (u.dst.z - u.dst.x) * uv.x, u.dst.y + (u.dst.w - u.dst.y) * uv.y, 0.0, 1.0);
    v_uv = uv;
}
