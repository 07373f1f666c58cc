#version 450
// The kept map texture placed over its rectangle of the target view.
layout(set = 0, binding = 2) uniform CompositeUniforms {
    vec4 rect;       // x, y, width, height in target pixels
    vec2 view_size;  // of the target view
    vec2 pad;
} u;
layout(location = 0) out vec2 v_uv;

const vec2 corners[6] =
    vec2[6](vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(1.0, 1.0), vec2(0.0, 0.0), vec2(1.0, 1.0), vec2(0.0, 1.0));

void main() {
    vec2 corner = corners[gl_VertexIndex];
    vec2 p = u.rect.xy + corner * u.rect.zw;
    gl_Position = vec4(p.x / u.view_size.x * 2.0 - 1.0, 1.0 - p.y / u.view_size.y * 2.0, 0.0, 1.0);
    v_uv = corner;  // row 0 of the texture is its top edge
}
