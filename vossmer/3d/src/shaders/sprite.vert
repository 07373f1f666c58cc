#version 450
// A camera-facing quad per instance, six vertices each; the quad's top edge
// samples uv_min.y, so atlas images stored top row first appear upright.

layout(std140, set = 0, binding = 0) uniform U {
    mat4 view_proj;
    vec4 right;
    vec4 up;
} u;

layout(location = 0) in vec3 center;
layout(location = 1) in vec2 size;
layout(location = 2) in vec2 uv_min;
layout(location = 3) in vec2 uv_max;
layout(location = 4) in vec4 tint;
layout(location = 0) out vec2 v_uv;
layout(location = 1) out vec4 v_tint;

const vec2 kCorners[6] = vec2[6](vec2(0, 0), vec2(1, 0), vec2(1, 1), vec2(0, 0), vec2(1, 1), vec2(0, 1));

void main() {
    vec2 q = kCorners[gl_VertexIndex % 6];
    vec2 off = q - vec2(0.5);
    vec3 world = center + u.right.xyz * (off.x * size.x) + u.up.xyz * (off.y * size.y);
    gl_Position = u.view_proj * vec4(world, 1.0);
    v_uv = vec2(mix(uv_min.x, uv_max.x, q.x), mix(uv_min.y, uv_max.y, 1.0 - q.y));
    v_tint = tint;
}
