#version 450
// The map's triangles: a point in the kept texture's pixels and the plan
// colour's bytes, which the vertex fetch turns into the channels times 1/255.
#include "map_common.glsl"
layout(location = 0) in vec2 position;
layout(location = 1) in vec4 color;
layout(location = 0) out vec4 v_color;

void main() {
    gl_Position = to_clip(position);
    v_color = color;
}
