#pragma once

#include <florvane-core/params.hpp>

namespace florvane {

// The parameters the application starts with (and that a scenario file without
// parameters leaves in force); tests and benchmarks use them as the typical case.
SimParams start_params();

}  // namespace florvane
