#version 450
// Glyph quads take their alpha from the coverage atlas.
layout(set = 1, binding = 0) uniform texture2D atlas;
layout(set = 1, binding = 1) uniform sampler atlas_sampler;
layout(location = 0) in vec4 v_color;
layout(location = 1) in vec2 v_uv;
layout(location = 0) out vec4 out_color;

void main() {
    float coverage = texture(sampler2D(atlas, atlas_sampler), v_uv).r;
    if (coverage <= 0.0) discard;
    out_color = vec4(v_color.rgb, v_color.a * coverage);
}
