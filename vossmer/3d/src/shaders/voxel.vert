#version 450
// One triangle over the whole viewport; its clip position is also the NDC
// position the fragment stage turns into a camera ray.
layout(location = 0) out vec2 v_ndc;

void main() {
    vec2 p = vec2(gl_VertexIndex == 1 ? 3.0 : -1.0, gl_VertexIndex == 2 ? 3.0 : -1.0);
    gl_Position = vec4(p, 0.0, 1.0);
    v_ndc = p;
}
