#version 450
// Builds the creature block from the shared limits, as the renderer's
// creature library does: a build that fails here means the header no longer
// compiles as GLSL.
#extension GL_GOOGLE_include_directive : require
#include "vossmer-3d/creature_limits.h"

layout(local_size_x = 1) in;

struct SerHdr {
    vec4 c;
    vec4 rango;
    vec4 pos;
};

struct SerPrim {
    vec4 pa;
    vec4 pb;
    vec4 col;
    vec4 ext;
};

layout(std140, binding = 0) readonly buffer SerU {
    vec4 count;
    SerHdr hdrs[VOSSMER_MAX_SERS];
    SerPrim prims[VOSSMER_MAX_PRIMS];
} seru;

layout(std430, binding = 1) buffer Out {
    float last_ext;
};

void main() {
    last_ext = seru.prims[VOSSMER_MAX_PRIMS - 1].ext.x + seru.hdrs[VOSSMER_MAX_SERS - 1].c.w;
}
