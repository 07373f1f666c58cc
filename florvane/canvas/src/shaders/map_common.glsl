// Shared by the map's vertex stages: the uniform block, the plan colour rule
// and the mapping from target pixels to clip space. Every point is computed in
// the order and precision the CPU's triangle list uses, so that the picture is
// the one a batch of those triangles draws.
layout(set = 0, binding = 0) uniform MapUniforms {
    vec2 size;    // of the texture drawn into
    vec2 origin;  // its top-left corner in target pixels
    vec2 offset;  // added to every plan point (the canvas offset)
    vec2 pad;
    vec4 node;    // the node's left, top, right and bottom edges in target pixels
} u;

// Where a primitive culled away is put: every vertex on one point outside
// the clip volume, so that it covers no sample.
const vec4 culled = vec4(-2.0, -2.0, 0.0, 1.0);

vec4 to_clip(vec2 p) {
    vec2 q = p - u.origin;
    return vec4(q.x / u.size.x * 2.0 - 1.0, 1.0 - q.y / u.size.y * 2.0, 0.0, 1.0);
}

// A plan channel as its byte (0 for NaN and below 0, 255 above 1, else
// rounded with halves up) times the theme's single-precision 1/255.
float channel(float c) {
    if (!(c > 0.0)) return 0.0;
    precise float scaled = c * 255.0;
    precise float byte_value = c > 1.0 ? 255.0 : floor(scaled + 0.5);
    precise float out_value = byte_value * 0.003921569;
    return out_value;
}

vec4 plan_color(vec4 rgba) {
    return vec4(channel(rgba.r), channel(rgba.g), channel(rgba.b), channel(rgba.a));
}
