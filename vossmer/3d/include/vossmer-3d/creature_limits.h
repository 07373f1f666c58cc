// How many creatures and creature primitives the voxel renderer's creature
// block holds. Plain preprocessor definitions only, so that the C++ packer and
// the GLSL creature library include this one file and cannot disagree.
#ifndef VOSSMER_3D_CREATURE_LIMITS_H
#define VOSSMER_3D_CREATURE_LIMITS_H

#define VOSSMER_MAX_SERS 40
#define VOSSMER_MAX_PRIMS 640

#endif
