// Shared by the batch rasteriser's vertex stages: the uniform block and the
// mapping from target pixels to clip space.
layout(set = 0, binding = 0) uniform BatchUniforms {
    vec2 size;    // of the scratch texture drawn into
    vec2 origin;  // its top-left corner in target pixels
    vec4 pad;
} u;

vec4 to_clip(vec2 p) {
    vec2 q = p - u.origin;
    return vec4(q.x / u.size.x * 2.0 - 1.0, 1.0 - q.y / u.size.y * 2.0, 0.0, 1.0);
}

// The corners of the unit square, as two triangles.
const vec2 batch_corners[6] =
    vec2[6](vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(1.0, 1.0), vec2(0.0, 0.0), vec2(1.0, 1.0), vec2(0.0, 1.0));
