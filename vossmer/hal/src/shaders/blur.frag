#version 450
// One direction of a separable Gaussian blur; alpha is blurred like colour.
layout(set = 0, binding = 0) uniform texture2D source;
layout(set = 0, binding = 1) uniform sampler source_sampler;
layout(set = 0, binding = 2) uniform BlurParams {
    vec2 direction;
    vec2 pixel_size;
    float sigma;
    float radius;
    vec2 pad;
} params;
layout(location = 0) in vec2 v_uv;
layout(location = 0) out vec4 out_color;

void main() {
    vec2 step_uv = params.direction * params.pixel_size;
    int r = int(params.radius);
    float two_sigma_sq = 2.0 * params.sigma * params.sigma;
    vec4 sum = vec4(0.0);
    float weight = 0.0;
    for (int i = -r; i <= r; ++i) {
        float fi = float(i);
        float w = exp(-(fi * fi) / two_sigma_sq);
        sum += w * texture(sampler2D(source, source_sampler), v_uv + step_uv * fi);
        weight += w;
    }
    out_color = sum / weight;
}
