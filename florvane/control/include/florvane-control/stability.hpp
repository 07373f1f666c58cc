#pragma once
// A closed loop around the live simulation: an incremental (velocity-form) PID
// on the population that moves one parameter within [lo, hi] through a
// normalised actuator, acting at most once every `period` ticks.

#include <florvane-core/params.hpp>
#include <florvane-core/world.hpp>

#include <cstdint>

namespace florvane {

// The driven parameter. MetabolicCost acts inversely: a population below the
// target lowers the cost.
enum class ControlParam : std::uint8_t { RegrowthRate = 0, CarryingCapacity = 1, MetabolicCost = 2 };

struct StabilityController {
    float lo = 0.0f;
    float hi = 0.6f;
    std::uint64_t last_tick = 0;
    float target = 0;
    float kp = 0.22f;
    float ki = 0.13f;
    float kd = 0.05f;
    std::uint32_t period = 20;
    float actuator = 0;
    float e1 = 0;
    float e2 = 0;
    std::uint32_t updates = 0;
    ControlParam param = ControlParam::RegrowthRate;
    bool primed = false;

    // The application's loop: regrowth over [0, 0.6], its gains, every 20 ticks.
    static StabilityController for_population(float target);

    StabilityController with_gains(float kp, float ki, float kd, std::uint32_t period) const;

    // The first call primes the actuator from the parameter as it is; later calls
    // update it every `period` ticks. True when the parameter was just changed.
    bool observe(const World& world, SimParams& params, std::uint64_t tick);

    bool operator==(const StabilityController&) const = default;
};

}  // namespace florvane
