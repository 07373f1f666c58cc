#version 450
// The sky image on a cylinder (mode 0) or as an equirectangular panorama seen
// by an orbit camera (mode 1), black and transparent towards the poles.

layout(std140, set = 0, binding = 0) uniform SkyU {
    float yaw;
    float pitch;
    float fov_x;
    float aspect;
    float wraps;
    float v_scale;
    float pitch_scale;
    float v_offset;
    float mode;
    float pad0;
    float pad1;
    float pad2;
} u;

layout(set = 1, binding = 0) uniform texture2D sky;
layout(set = 1, binding = 1) uniform sampler sky_sampler;

layout(location = 0) in vec2 v_scr;
layout(location = 0) out vec4 out_color;

const float kPi = 3.14159265;

void main() {
    if (u.mode <= 0.5) {
        float angle = u.yaw - (v_scr.x - 0.5) * u.fov_x;
        float su = fract(angle / (2.0 * kPi) * u.wraps);
        float sv = clamp(v_scr.y * u.v_scale - u.pitch * u.pitch_scale + u.v_offset, 0.0, 1.0);
        out_color = texture(sampler2D(sky, sky_sampler), vec2(su, sv));
        return;
    }
    vec3 z = normalize(vec3(cos(u.pitch) * sin(u.yaw), sin(u.pitch), cos(u.pitch) * cos(u.yaw)));
    vec3 x = normalize(cross(vec3(0.0, 1.0, 0.0), z));
    vec3 y = cross(z, x);
    float tan_x = tan(u.fov_x * 0.5);
    float tan_y = tan_x / u.aspect;
    float ndc_x = v_scr.x * 2.0 - 1.0;
    float ndc_y = 1.0 - v_scr.y * 2.0;
    vec3 dir = normalize(ndc_x * tan_x * x + ndc_y * tan_y * y - z);
    float azimuth = atan(dir.x, dir.z);
    float elevation = asin(clamp(dir.y, -1.0, 1.0));
    vec2 uv = vec2(azimuth / (2.0 * kPi) + 0.5, 0.5 - elevation / kPi);
    float pole = smoothstep(0.78, 0.995, abs(dir.y));
    out_color = texture(sampler2D(sky, sky_sampler), uv) * (1.0 - pole);
}
