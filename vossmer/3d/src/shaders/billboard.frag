#version 450
// Hard-edged cut-outs: below alpha 0.5 nothing is drawn, not even depth.

layout(set = 1, binding = 0) uniform texture2D atlas;
layout(set = 1, binding = 1) uniform sampler atlas_sampler;

layout(location = 0) in vec2 v_uv;
layout(location = 1) in vec4 v_tint;
layout(location = 0) out vec4 out_color;

void main() {
    vec4 c = texture(sampler2D(atlas, atlas_sampler), v_uv) * v_tint;
    if (c.a < 0.5) discard;
    out_color = vec4(c.rgb, 1.0);
}
