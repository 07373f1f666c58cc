#version 450
// One triangle over the whole target; scr runs from (0, 0) at the top-left to
// (1, 1) at the bottom-right.

layout(location = 0) out vec2 v_scr;

void main() {
    vec2 corners[3] = vec2[3](vec2(-1.0, -1.0), vec2(3.0, -1.0), vec2(-1.0, 3.0));
    vec2 p = corners[gl_VertexIndex];
    gl_Position = vec4(p, 0.0, 1.0);
    v_scr = vec2(p.x * 0.5 + 0.5, 1.0 - (p.y * 0.5 + 0.5));
}
