#version 450
// The mesh renderer: model to world, world to clip.

layout(std140, set = 0, binding = 0) readonly buffer Uniforms {
    mat4 view_proj;
    mat4 model;
    vec4 eye_n;  // eye, light count in w
    vec4 ambient;
    vec4 lpos[8];  // position, range in w
    vec4 lcol[8];
} u;

layout(location = 0) in vec3 pos;
layout(location = 1) in vec3 color;
layout(location = 0) out vec3 v_color;
layout(location = 1) out vec3 v_world;

void main() {
    vec3 world = (u.model * vec4(pos, 1.0)).xyz;
    gl_Position = u.view_proj * vec4(world, 1.0);
    v_color = color;
    v_world = world;
}
