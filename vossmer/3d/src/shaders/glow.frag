#version 450
// Light added to the target: premultiplied, so transparent texels add nothing.

layout(set = 1, binding = 0) uniform texture2D atlas;
layout(set = 1, binding = 1) uniform sampler atlas_sampler;

layout(location = 0) in vec2 v_uv;
layout(location = 1) in vec4 v_tint;
layout(location = 0) out vec4 out_color;

void main() {
    vec4 c = texture(sampler2D(atlas, atlas_sampler), v_uv) * v_tint;
    out_color = vec4(c.rgb * c.a, c.a);
}
