#version 450
#extension GL_EXT_samplerless_texture_functions : require
// Samples slice `w` of an RGBA 3D texture and fetches the same texel of an
// unsigned-integer 3D texture (its value lands in alpha).
layout(set = 0, binding = 0) uniform texture3D colors;
layout(set = 0, binding = 1) uniform sampler nearest;
layout(set = 0, binding = 2) uniform Params { vec4 w; } params;
layout(set = 0, binding = 3) uniform utexture3D ids;
layout(location = 0) in vec2 v_uv;
layout(location = 0) out vec4 out_color;

void main() {
    vec4 c = texture(sampler3D(colors, nearest), vec3(v_uv, params.w.x));
    ivec3 size = textureSize(ids, 0);
    ivec3 cell = ivec3(v_uv * vec2(size.xy), params.w.x * float(size.z));
    uint id = texelFetch(ids, cell, 0).r;
    out_color = vec4(c.rgb, float(id) / 255.0);
}
