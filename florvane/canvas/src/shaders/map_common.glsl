// The map's vertex stage: the uniform block and the mapping from target
// pixels to clip space, as the batch rasteriser's triangles use them.
layout(set = 0, binding = 0) uniform MapUniforms {
    vec2 size;    // of the texture drawn into
    vec2 origin;  // its top-left corner in target pixels
    vec4 pad;
} u;

vec4 to_clip(vec2 p) {
    vec2 q = p - u.origin;
    return vec4(q.x / u.size.x * 2.0 - 1.0, 1.0 - q.y / u.size.y * 2.0, 0.0, 1.0);
}
