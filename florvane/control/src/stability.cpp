/*
 * Keeps one SimParams field near a population target by way of a normalised actuator in [0, 1].
 * The first observe maps the field's current value onto the actuator. Each later update adds a
 * velocity-form PID increment to the actuator, clamps it, and writes it back as lo + (hi − lo) ×
 * actuator.
 */
#include "florvane-control/stability.hpp"

#include <algorithm>

namespace florvane {

namespace {

// A reference into `p`, so observe writes the field in place; any value outside the first two
// cases resolves to metabolic_cost.
float& driven(SimParams& p, ControlParam param) {
    switch (param) {
        case ControlParam::RegrowthRate:
            return p.regrowth_rate;
        case ControlParam::CarryingCapacity:
            return p.carrying_capacity;
        case ControlParam::MetabolicCost:
            break;
    }
    return p.metabolic_cost;
}

float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

}  // namespace

StabilityController StabilityController::for_population(float target) {
    StabilityController c;
    // A negative target is clamped to 0, which drives the parameter to lo.
    c.target = std::max(target, 0.0f);
    return c;
}

StabilityController StabilityController::with_gains(float p, float i, float d, std::uint32_t every) const {
    StabilityController c = *this;
    c.kp = p;
    c.ki = i;
    c.kd = d;
    // A period of 0 becomes 1, so observe can act at most once per tick.
    c.period = std::max<std::uint32_t>(every, 1);
    return c;
}

bool StabilityController::observe(const World& world, SimParams& params, std::uint64_t tick) {
    float& value = driven(params, param);
    if (!primed) {
        // Regrowth 0.004 on [0, 0.6] primes to 0.0066667; the floored divisor keeps hi == lo from
        // dividing by zero.
        actuator = clamp01((value - lo) / std::max(hi - lo, 1.1920929e-7f));
        primed = true;
        last_tick = tick;
        return false;
    }
    // A tick behind last_tick, as after a restarted world, counts as no time passed.
    const std::uint64_t elapsed = tick > last_tick ? tick - last_tick : 0;
    if (elapsed < period) return false;
    last_tick = tick;
    const float population = static_cast<float>(world.lemmings.size());
    // Dividing by at least 1 keeps target 0 finite: 30 agents give e = −30.
    const float e = (target - population) / std::max(target, 1.0f);
    float delta = 0;
    // The first update has no previous error, so only the integral term applies; the derivative
    // term waits for two previous errors.
    if (updates == 0)
        delta = ki * e;
    else if (updates == 1)
        delta = kp * (e - e1) + ki * e;
    else
        delta = kp * (e - e1) + ki * e + kd * (e - 2.0f * e1 + e2);
    if (param == ControlParam::MetabolicCost) delta = -delta;
    actuator = clamp01(actuator + delta);
    value = lo + (hi - lo) * actuator;
    e2 = e1;
    e1 = e;
    ++updates;
    return true;
}

}  // namespace florvane
