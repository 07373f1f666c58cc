#pragma once
// The easing functions tweens use: plain functions from a progress to an
// eased progress, passed around as function values.

namespace vossmer::motion {

using Easing = float (*)(float);

// 1 - (1 - c)^3 with c the input clamped to [0, 1].
float ease_out_cubic(float t);

// The input clamped to [0, 1].
float linear(float t);

}  // namespace vossmer::motion
