#version 450
layout(location = 0) in vec4 v_color;
layout(location = 1) in vec2 v_rel;
layout(location = 2) flat in vec2 v_shape;
layout(location = 0) out vec4 out_color;

void main() {
    float radius = v_shape.x;
    float stroke = v_shape.y;
    float dist = length(v_rel);
    float aa = fwidth(dist);
    float coverage = 1.0 - smoothstep(radius - aa, radius + aa, dist);
    if (stroke > 0.0) {
        float inner = max(radius - stroke, 0.0);
        coverage *= smoothstep(inner - aa, inner + aa, dist);
    }
    if (coverage <= 0.0) discard;
    out_color = vec4(v_color.rgb, v_color.a * coverage);
}
