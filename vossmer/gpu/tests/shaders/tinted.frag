#version 450
// The vertex colour times a uniform tint and the top-left texel of a texture.
layout(set = 0, binding = 0) uniform Tint { vec4 tint; vec4 unused; } u;
layout(set = 0, binding = 1) uniform texture2D tex;
layout(set = 0, binding = 2) uniform sampler nearest;
layout(location = 0) in vec4 v_color;
layout(location = 0) out vec4 out_color;

void main() { out_color = v_color * u.tint * texture(sampler2D(tex, nearest), vec2(0.1, 0.1)); }
