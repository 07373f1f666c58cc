#version 450
// The kept map is premultiplied: passed on unchanged.
layout(set = 0, binding = 0) uniform texture2D map;
layout(set = 0, binding = 1) uniform sampler map_sampler;
layout(location = 0) in vec2 v_uv;
layout(location = 0) out vec4 out_color;

void main() { out_color = texture(sampler2D(map, map_sampler), v_uv); }
