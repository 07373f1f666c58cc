#pragma once
// Golden-image checks: a rendered picture against a small PNG committed beside
// the tests. Run tests/update-goldens.sh to write the PNGs anew (it sets
// VOSSMER_RASTER_UPDATE_GOLDENS=1, which makes every check write its picture and pass).

#include <string>

#include <gtest/gtest.h>

#include "vossmer-raster/renderer.hpp"

namespace vossmer::raster::testing {

// Compares `pixels` with golden/<name>.png: every channel (premultiplied) may
// differ by `tolerance`. A missing golden fails, naming the update script.
::testing::AssertionResult matches_golden(const std::string& name, const PixelsView& pixels,
                                          int tolerance = 3);

}  // namespace vossmer::raster::testing
