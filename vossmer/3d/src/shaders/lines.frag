#version 450
// Far parts keep 55 % of their alpha: fainter, never gone.

layout(location = 0) in vec4 v_color;
layout(location = 1) in float v_ndc_z;
layout(location = 0) out vec4 out_color;

void main() {
    float fade = mix(1.0, 0.55, clamp(v_ndc_z, 0.0, 1.0));
    out_color = vec4(v_color.rgb, v_color.a * fade);
}
