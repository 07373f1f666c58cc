#version 450
// A 4 x 5 colour matrix on the stored values as they are (no colour-space
// conversion, no un-premultiplying), clamped to 0..1.
layout(set = 0, binding = 0) uniform texture2D source;
layout(set = 0, binding = 1) uniform sampler source_sampler;
layout(set = 0, binding = 2) uniform ColorParams {
    vec4 r;
    vec4 g;
    vec4 b;
    vec4 a;
    vec4 bias;
} params;
layout(location = 0) in vec2 v_uv;
layout(location = 0) out vec4 out_color;

void main() {
    vec4 c = texture(sampler2D(source, source_sampler), v_uv);
    vec4 o = vec4(dot(params.r, c), dot(params.g, c), dot(params.b, c), dot(params.a, c)) + params.bias;
    out_color = clamp(o, vec4(0.0), vec4(1.0));
}
